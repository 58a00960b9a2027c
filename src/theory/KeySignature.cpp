/*
 * Works out key signatures by position on the circle of fifths and uses them to choose the names
 * of keys. The other half converts keys to and from the short texts that serve as spelling keys.
 */
#include "theory/KeySignature.h"

#include "theory/NoteNaming.h"
#include "theory/SpelledNote.h"

#include <array>
#include <cstdlib>

namespace zemtrio {

namespace KeySignature {

namespace {

// Place on the circle of fifths of the key on each natural letter (C, D, E, F, G, A, B): sharps above zero.
constexpr std::array<int, 7> majorFifths = {0, 2, 4, -1, 1, 3, 5};
// Each entry is three below the major one on the same letter: C has 0 in major and -3 in minor.
constexpr std::array<int, 7> minorFifths = {-3, -1, 1, -4, -2, 0, 2};
constexpr int widestSignature = 7;

constexpr std::array<std::string_view, 12> majorTonics = {"C",  "Db", "D",  "Eb", "E",  "F",
                                                          "F#", "G",  "Ab", "A",  "Bb", "B"};
constexpr std::array<std::string_view, 12> minorTonics = {"C",  "C#", "D",  "Eb", "E",  "F",
                                                          "F#", "G",  "G#", "A",  "Bb", "B"};

} // namespace

std::optional<int> accidentals(std::string_view tonic, KeyMode mode) {
  const auto note = SpelledNote::read(tonic);
  if (!note) return std::nullopt;
  const auto& fifths = mode == KeyMode::major ? majorFifths : minorFifths;
  // Each sharp or flat on the tonic moves the key seven fifths: Bb major is 5 - 7 = -2. The result
  // is not limited to seven.
  return fifths[static_cast<std::size_t>(note->letter)] + 7 * note->alteration;
}

std::string conventionalTonic(int pitchClass, KeyMode mode) {
  const auto& names = mode == KeyMode::major ? majorTonics : minorTonics;
  return std::string(names[static_cast<std::size_t>(NoteNaming::pitchClassOf(pitchClass))]);
}

std::string signatureTonic(std::string_view tonic, KeyMode mode) {
  const auto count = accidentals(tonic, mode);
  // C# major has 7 and keeps its name; Db minor has -1 - 7 = -8 and becomes C#.
  if (count && std::abs(*count) <= widestSignature) return std::string(tonic);
  return conventionalTonic(NoteNaming::pitchClass(tonic).value_or(0), mode);
}

KeyState transposed(const KeyState& key, int semitones) {
  // Returns early so that an octave shift keeps the tonic as written, even an unconventional one.
  if (NoteNaming::pitchClassOf(semitones) == 0) return key;
  KeyState moved = key;
  moved.tonic =
      conventionalTonic(NoteNaming::pitchClass(key.tonic).value_or(0) + NoteNaming::pitchClassOf(semitones), key.mode);
  return moved;
}

std::string spellingKey(const KeyState& key) { return key.mode == KeyMode::minor ? key.tonic + "m" : key.tonic; }

std::optional<KeyState> readSpellingKey(std::string_view text) {
  // The whole text is tried as a note name first; only if that fails is a final "m" split off. The
  // lock is not part of the text, so the key comes back unlocked.
  if (NoteNaming::pitchClass(text)) return KeyState{std::string(text), KeyMode::major, false};
  if (text.ends_with('m')) {
    const std::string_view tonic = text.substr(0, text.size() - 1);
    if (NoteNaming::pitchClass(tonic)) return KeyState{std::string(tonic), KeyMode::minor, false};
  }
  return std::nullopt;
}

} // namespace KeySignature

} // namespace zemtrio
