#pragma once

#include "theory/ChordPattern.h"
#include "theory/DetectedChord.h"
#include "theory/KeyState.h"
#include "theory/ParsedChordName.h"
#include "theory/TheoryRules.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zemtrio {

// The single authority on chord names: naming notes, parsing, pitch classes, voicing, transposition.
namespace ChordEngine {

// The 18 patterns in search order.
const std::vector<ChordPattern>& patterns();

// Strict: the root and the bass spelled in the key the spelling key names ("Dm" for D minor), the tones from the root
// by their roles (StrictSpelling); a spelling key that names no key spells as the standard rule does.
std::optional<DetectedChord> detect(const std::vector<int>& midis, std::string_view keyTonic, bool ignoreBass,
                                    TheoryRules rules = TheoryRules::standard);
std::optional<ParsedChordName> parse(std::string_view name);
// First pattern whose suffix equals the given one exactly; nullptr when none.
const ChordPattern* pattern(std::string_view suffix);
std::vector<int> pitchClasses(std::string_view name);
std::vector<int> midiVoicing(std::string_view name, int around);
// The chord a name stands for, described as detect() describes a chord it finds: the name as given, the tonic as
// written, the pattern's tones spelled under the key (strict: from the root as written, by their roles); nothing for
// a name outside the grammar.
std::optional<DetectedChord> describe(std::string_view name, std::string_view keyTonic,
                                      TheoryRules rules = TheoryRules::standard);
std::string transpose(std::string_view name, int semitones, std::optional<bool> preferFlats);
// The name with its root spelled by the key's signature and its bass as the chord's tone it is (else by the key), the
// suffix kept: A# in D minor is Bb, E/Ab in C is E/G#. A name that cannot be read is kept as it is. A progression
// transposed in the strict theory is respelled in KeySignature::transposed of its key.
std::string respell(std::string_view name, const KeyState& key);

} // namespace ChordEngine

} // namespace zemtrio
