/*
 * Guesses a key from one chord name or from a whole list, reading the names through ChordEngine.
 * infer() judges by the root and suffix alone, while bestKey() counts chord tones and scores all
 * 24 keys against them. With no name to go by, both return the default KeyState.
 */
#include "theory/KeyEngine.h"

#include "theory/ChordEngine.h"
#include "theory/KeySignature.h"
#include "theory/NoteNaming.h"
#include "theory/Scale.h"

#include <array>

namespace zemtrio {

namespace KeyEngine {

KeyState infer(std::optional<std::string_view> name, TheoryRules rules) {
  KeyState key;
  if (!name) return key;
  const auto parsed = ChordEngine::parse(*name);
  if (!parsed) return key;
  const std::string_view suffix = parsed->suffix;
  // "maj" also begins with "m" and has to be excluded. Suffixes such as "dim" and "m7b5" count as
  // major here.
  const bool minor = suffix.starts_with("m") && !suffix.starts_with("maj") && !suffix.starts_with("m7b5");
  if (minor) {
    key.tonic = NoteNaming::spell(parsed->root, "");
    key.mode = KeyMode::minor;
  } else {
    key.tonic = NoteNaming::spell(parsed->root, parsed->rootName);
    key.mode = KeyMode::major;
  }
  // Replaces only the tonic's name; the mode is already settled.
  if (rules == TheoryRules::strict) key.tonic = KeySignature::conventionalTonic(parsed->root, key.mode);
  return key;
}

KeyState bestKey(const std::vector<std::string>& names, TheoryRules rules) {
  KeyState key;
  if (names.empty()) return key;

  // Multiset of pitch classes as counts per pitch class.
  std::array<int, 12> counts{};
  for (const std::string& name : names) {
    const auto parsed = ChordEngine::parse(name);
    if (!parsed) {
      // An unreadable name counts as a single C, and an unknown suffix below counts only its root.
      ++counts[0];
      continue;
    }
    const ChordPattern* pattern = ChordEngine::pattern(parsed->suffix);
    if (!pattern) {
      ++counts[static_cast<std::size_t>(parsed->root)];
      continue;
    }
    for (int interval : pattern->intervals) ++counts[static_cast<std::size_t>((parsed->root + interval) % 12)];
  }
  const auto first = ChordEngine::parse(names.front());
  const int firstRoot = first ? first->root : 0;

  int bestScore = -1;
  int bestTonic = 0;
  KeyMode bestMode = KeyMode::major;
  for (int tonic = 0; tonic < 12; ++tonic) {
    for (KeyMode mode : {KeyMode::major, KeyMode::minor}) {
      int count = 0;
      for (int pitchClass : Scale::pitchClasses(tonic, mode)) count += counts[static_cast<std::size_t>(pitchClass)];
      // Doubling the count lets the bonus for the first chord's root decide only between equal
      // counts. C, F, G hold nine tones, all in C major, which scores 19; a key on another tonic
      // reaches 18 at most.
      const int score = 2 * count + (tonic == firstRoot ? 1 : 0);
      // Strictly greater, so a full tie keeps the lower tonic, and major before minor.
      if (score > bestScore) {
        bestScore = score;
        bestTonic = tonic;
        bestMode = mode;
      }
    }
  }
  // Black-key tonics take their flat name in both modes; the flat table equals the sharp one elsewhere.
  key.tonic = rules == TheoryRules::strict ? KeySignature::conventionalTonic(bestTonic, bestMode)
                                           : std::string(NoteNaming::flatNames[static_cast<std::size_t>(bestTonic)]);
  key.mode = bestMode;
  return key;
}

} // namespace KeyEngine

} // namespace zemtrio
