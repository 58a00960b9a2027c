#pragma once

#include "theory/ChordPattern.h"
#include "theory/DetectedChord.h"
#include "theory/ParsedChordName.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zemtrio {

// The single authority on chord names: naming notes, parsing, pitch classes, voicing, transposition.
namespace ChordEngine {

// The 18 patterns in search order.
const std::vector<ChordPattern>& patterns();

std::optional<DetectedChord> detect(const std::vector<int>& midis, std::string_view keyTonic, bool ignoreBass);
std::optional<ParsedChordName> parse(std::string_view name);
// First pattern whose suffix equals the given one exactly; nullptr when none.
const ChordPattern* pattern(std::string_view suffix);
std::vector<int> pitchClasses(std::string_view name);
std::vector<int> midiVoicing(std::string_view name, int around);
// The chord a name stands for, described as detect() describes a chord it finds: the name as given, the tonic as
// written, the pattern's tones spelled under the key; nothing for a name outside the grammar.
std::optional<DetectedChord> describe(std::string_view name, std::string_view keyTonic);
std::string transpose(std::string_view name, int semitones, std::optional<bool> preferFlats);

} // namespace ChordEngine

} // namespace zemtrio
