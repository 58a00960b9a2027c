/*
 * Guesses a key from one chord name or from a whole progression.
 */
#pragma once

#include "theory/KeyState.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zemtrio {

namespace KeyEngine {

KeyState infer(std::optional<std::string_view> name);
KeyState bestKey(const std::vector<std::string>& names);

} // namespace KeyEngine

} // namespace zemtrio
