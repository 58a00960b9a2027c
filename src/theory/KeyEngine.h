#pragma once

#include "theory/KeyState.h"
#include "theory/TheoryRules.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zemtrio {

namespace KeyEngine {

// Strict: the key found is named by its conventional name (KeySignature::conventionalTonic: Eb minor for Ebm and
// for D#m, F# minor where the standard rule says Gb); the mode is found as the standard rule finds it.
KeyState infer(std::optional<std::string_view> name, TheoryRules rules = TheoryRules::standard);
KeyState bestKey(const std::vector<std::string>& names, TheoryRules rules = TheoryRules::standard);

} // namespace KeyEngine

} // namespace zemtrio
