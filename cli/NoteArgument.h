#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zemtrio {

// Notes on the command line: MIDI numbers (60), names with an octave (C4, Eb3, F#5; middle C = C4 = 60), and
// names without one, read upwards as a musician spells a chord: the first from C4, each next one the nearest
// above the note before it (C E G is 60 64 67; G B D F is 67 71 74 77). Throws UsageError naming what it cannot
// read.
std::vector<int> parseNoteArguments(const std::vector<std::string>& texts);

// Whether the text is a note name without an octave (C, F#, Bb).
bool isBareNoteName(std::string_view text);

// A MIDI note with its octave (middle C = C4), spelled under the key.
std::string noteNameWithOctave(int midi, std::string_view keyTonic);
// A MIDI note written with the given name of its pitch class and the octave of that name's letter (60 as B# is B#3,
// 59 as Cb is Cb4).
std::string spelledWithOctave(int midi, std::string_view name);

} // namespace zemtrio
