#pragma once

#include "progression/ProgressionStep.h"
#include "progression/ProgressionTemplate.h"

#include "theory/KeyState.h"
#include "theory/TheoryRules.h"

#include <string>
#include <string_view>
#include <vector>

namespace zemtrio {

// The twelve built-in templates, in display order: eight major, then four minor.
namespace ProgressionLibrary {

// Built once on first use (thread-safe) and never changed.
const std::vector<ProgressionTemplate>& entries();
// The template with the given id; nullptr when there is none.
const ProgressionTemplate* find(std::string_view id);
// The chords a template's label names, one strict numeral per degree (RomanNumeral): in a minor key V is the
// harmonic minor's major chord ("i–VII–VI–V"), and every chord of the 12-bar blues a dominant seventh. A template
// that is not the library's own (another id, other degrees or mode) names the diatonic triads of its degrees.
std::vector<std::string> labelledNumerals(const ProgressionTemplate& entry);
// The template's steps in the key's tonic and the template's mode, as applying it makes them. Standard: the diatonic
// triads of its degrees (SuggestionEngine::realize). Strict: the chords of its labelled numerals, spelled by the
// key's signature, each with its numeral. Degrees outside 0-6 throw std::out_of_range.
std::vector<ProgressionStep> realize(const ProgressionTemplate& entry, const KeyState& key, TheoryRules rules);

} // namespace ProgressionLibrary

} // namespace zemtrio
