/*
 * Translates between pitch classes and note names, with the key's name deciding between flats and
 * sharps. Spelling and the black-key test fold their input into 0-11 first, so any octave works,
 * while reading a name is an exact lookup among 21 spellings.
 */
#include "theory/NoteNaming.h"

#include <algorithm>
#include <utility>

namespace zemtrio {

namespace NoteNaming {

const std::array<std::string_view, 12> sharpNames = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
const std::array<std::string_view, 12> flatNames = {"C", "Db", "D", "Eb", "E", "F", "Gb", "G", "Ab", "A", "Bb", "B"};

namespace {

constexpr std::array<std::string_view, 13> flatKeys = {"F",  "Bb", "Eb", "Ab", "Db",  "Gb", "Cb",
                                                       "Dm", "Gm", "Cm", "Fm", "Bbm", "Ebm"};

constexpr std::array<std::pair<std::string_view, int>, 21> noteNames = {{
    {"C", 0},  {"B#", 0}, {"C#", 1}, {"Db", 1},  {"D", 2},   {"D#", 3}, {"Eb", 3},
    {"E", 4},  {"Fb", 4}, {"E#", 5}, {"F", 5},   {"F#", 6},  {"Gb", 6}, {"G", 7},
    {"G#", 8}, {"Ab", 8}, {"A", 9},  {"A#", 10}, {"Bb", 10}, {"B", 11}, {"Cb", 11},
}};

} // namespace

// C++ remainders keep the sign of the dividend, hence the second fold: -1 gives -1, then 11.
int pitchClassOf(int note) { return ((note % 12) + 12) % 12; }

bool prefersFlats(std::string_view keyTonic) {
  // The list is needed for "F", "Dm", "Gm", "Cm" and "Fm", which take flats without containing a
  // 'b'.
  return std::find(flatKeys.begin(), flatKeys.end(), keyTonic) != flatKeys.end() ||
         keyTonic.find('b') != std::string_view::npos;
}

std::string spell(int pitchClass, std::string_view keyTonic) {
  const auto& names = prefersFlats(keyTonic) ? flatNames : sharpNames;
  return std::string(names[static_cast<std::size_t>(pitchClassOf(pitchClass))]);
}

std::optional<int> pitchClass(std::string_view noteName) {
  // The match is case-sensitive and knows no double accidentals, so "c" and "F##" yield nothing.
  for (const auto& [name, value] : noteNames)
    if (name == noteName) return value;
  return std::nullopt;
}

bool isBlackKey(int midi) {
  switch (pitchClassOf(midi)) {
  case 1:
  case 3:
  case 6:
  case 8:
  case 10:
    return true;
  default:
    return false;
  }
}

} // namespace NoteNaming

} // namespace zemtrio
