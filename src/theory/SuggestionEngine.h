#pragma once

#include "theory/KeyMode.h"
#include "theory/KeyState.h"
#include "theory/Suggestion.h"
#include "theory/TheoryRules.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zemtrio {

// Scale degrees, roman numerals and ranked next-chord suggestions.
namespace SuggestionEngine {

using DegreeTemplates = std::vector<std::vector<int>>;

std::optional<int> degree(std::string_view name, int tonic, KeyMode mode);
std::string romanName(KeyMode mode, int degree);
// Roman numeral of a chord in a key; nothing for a chord whose root is outside the scale. Strict: the numeral of
// the chord's own quality, chromatic roots included (RomanNumeral::of).
std::optional<std::string> romanNumeral(std::string_view name, const KeyState& key,
                                        TheoryRules rules = TheoryRules::standard);
// Label 1...7 of a note under a key; nothing for chromatic notes or an unreadable tonic.
std::optional<std::string> scaleDegreeLabel(int midi, const KeyState& key);

// Strict: the names spelled by the key's signature (the numerals of diatonic triads are the same in both).
std::vector<Suggestion> suggestions(const std::vector<std::string>& names, const KeyState& key, int limit,
                                    TheoryRules rules = TheoryRules::standard);
// Strict: the root spelled in the key the spelling key names ("Dm" for D minor; StrictSpelling).
std::string chordName(int tonic, KeyMode mode, int degree, std::string_view spellingKey,
                      TheoryRules rules = TheoryRules::standard);
const DegreeTemplates& templates(KeyMode mode);
int templateRun(const std::vector<int>& degrees, int candidate, const DegreeTemplates& templates);

} // namespace SuggestionEngine

} // namespace zemtrio
