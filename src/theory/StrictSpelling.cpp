#include "theory/StrictSpelling.h"

#include "theory/KeySignature.h"
#include "theory/NoteNaming.h"
#include "theory/SpelledNote.h"

#include <array>
#include <cctype>

namespace zemtrio {

namespace StrictSpelling {

namespace {

// Letters above the tonic of each semitone of the harmonic chromatic scale: 1P, m2, M2, m3, M3, P4, A4, P5, m6,
// M6, m7, M7.
constexpr std::array<int, 12> harmonicChromaticSteps = {0, 1, 1, 2, 2, 3, 3, 4, 5, 5, 6, 6};

// Letters above the root of a chord tone, from the number its role names ("maj 3rd", "♭♭7", "9th"); the root's
// role names none.
int roleSteps(std::string_view role) {
  int number = 0;
  for (char c : role) {
    if (std::isdigit(static_cast<unsigned char>(c)))
      number = number * 10 + (c - '0');
    else if (number > 0)
      break;
  }
  return number > 0 ? (number - 1) % 7 : 0;
}

} // namespace

int harmonicChromaticDegree(int semitones) {
  return harmonicChromaticSteps[static_cast<std::size_t>(NoteNaming::pitchClassOf(semitones))];
}

std::string spell(int pitchClass, const KeyState& key) {
  const SpelledNote tonic = *SpelledNote::read(KeySignature::signatureTonic(key.tonic, key.mode));
  return tonic.above(harmonicChromaticDegree(pitchClass - tonic.pitchClass()), pitchClass).name();
}

std::string spell(int pitchClass, std::string_view spellingKey) {
  if (const auto key = KeySignature::readSpellingKey(spellingKey)) return spell(pitchClass, *key);
  return NoteNaming::spell(pitchClass, spellingKey);
}

std::string spell(int pitchClass, std::string_view spellingKey, TheoryRules rules) {
  return rules == TheoryRules::strict ? spell(pitchClass, spellingKey) : NoteNaming::spell(pitchClass, spellingKey);
}

std::vector<std::string> chordTones(std::string_view rootName, const ChordPattern& pattern) {
  const auto root = SpelledNote::read(rootName);
  if (!root) return {};
  std::vector<std::string> tones;
  tones.reserve(pattern.intervals.size());
  for (std::size_t i = 0; i < pattern.intervals.size() && i < pattern.roles.size(); ++i)
    tones.push_back(root->above(roleSteps(pattern.roles[i]), root->pitchClass() + pattern.intervals[i]).name());
  return tones;
}

} // namespace StrictSpelling

} // namespace zemtrio
