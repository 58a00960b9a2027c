#pragma once

#include "progression/ProgressionTemplate.h"

#include <optional>
#include <string_view>
#include <vector>

namespace zemtrio {

// The twelve built-in templates, in display order: eight major, then four minor.
namespace ProgressionLibrary {

// Built once on first use (thread-safe) and never changed.
const std::vector<ProgressionTemplate>& entries();
// The template with the given id; nullptr when there is none.
const ProgressionTemplate* find(std::string_view id);

} // namespace ProgressionLibrary

} // namespace zemtrio
