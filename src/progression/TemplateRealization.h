#pragma once

#include "progression/ProgressionStep.h"

#include "theory/KeyState.h"

#include <vector>

namespace zemtrio {

// Realizing template degrees as steps, declared here because it produces progression records (theory does not know
// them).
namespace SuggestionEngine {

// One fresh step per degree, in order: the degree's diatonic chord spelled with the key's tonic text as spelling
// key, its roman numeral in the key's mode, no voicing. Degrees must be 0-6 (template degrees); any other degree
// throws std::out_of_range. An empty list gives an empty list.
std::vector<ProgressionStep> realize(const std::vector<int>& degrees, const KeyState& key);

} // namespace SuggestionEngine

} // namespace zemtrio
