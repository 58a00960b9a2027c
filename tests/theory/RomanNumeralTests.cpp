/*
 * Checks the translation between chord names and roman numerals in both directions,
 * RomanNumeral::of() going from a chord in a key to its numeral and chordName() going back. Tables
 * of written cases fix the expected text, and a last test sends every chord pattern on every root
 * through both calls and wants the same name again.
 */
#include "theory/RomanNumeral.h"

#include "theory/ChordEngine.h"
#include "theory/KeySignature.h"
#include "theory/NoteNaming.h"
#include "theory/StrictSpelling.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace zemtrio {

namespace {

const KeyState cMajor{"C", KeyMode::major, false};

// The key by its spelling-key text ("Am" for A minor).
KeyState keyOf(const char* text) { return *KeySignature::readSpellingKey(text); }

// One row serves both directions: the first two tests pass the chord and expect the numeral, the
// reading test does the opposite.
struct Case {
  const char* chord;
  const char* key;
  const char* numeral;
};

} // namespace

// The scale's own chord on a degree has no say: D7 in C is II7, though C major has D minor there.
// A slash bass leaves no trace, so Am7/G in A minor is plain i7.
TEST(RomanNumeral, FollowsTheChordsOwnQualityAndExtension) {
  const std::vector<Case> cases = {
      {"A7", "C", "VI7"},       {"D7", "C", "II7"},        {"E", "Am", "V"},        {"Bm7b5", "C", "viiø7"},
      {"Cmaj7", "C", "Imaj7"},  {"G7sus4", "C", "V7sus4"}, {"Dm7", "C", "ii7"},     {"Dm", "C", "ii"},
      {"D", "C", "II"},         {"Bdim", "C", "vii°"},     {"Bdim7", "C", "vii°7"}, {"Caug", "C", "I+"},
      {"Fmaj9", "C", "IVmaj9"}, {"Am9", "C", "vi9"},       {"G9", "C", "V9"},       {"C6add9", "C", "I6add9"},
      {"Cadd9", "C", "Iadd9"},  {"C6", "C", "I6"},         {"Am6", "Am", "i6"},     {"Gsus2", "C", "Vsus2"},
      {"C/E", "C", "I"},        {"Am7/G", "Am", "i7"},     {"Em", "Am", "v"},       {"Bdim", "Am", "ii°"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(RomanNumeral::of(c.chord, keyOf(c.key)), c.numeral) << c.chord << " in " << c.key;
}

// The degree comes from the root's distance to the tonic, not from its letter: A# and Bb both lie
// ten semitones above C and give bVII.
TEST(RomanNumeral, ChromaticRootsTakeAFlatOrSharpDegree) {
  const std::vector<Case> cases = {
      {"Bb", "C", "bVII"},
      {"Ab", "C", "bVI"},
      {"Eb", "C", "bIII"},
      {"Db", "C", "bII"},
      {"F#", "C", "#IV"},
      {"Gb", "C", "#IV"},
      {"A#", "C", "bVII"},
      {"Fm", "C", "iv"},
      // Minor keys count from the natural minor scale: III, VI and VII are its own, the raised ones carry a sharp.
      {"C", "Am", "III"},
      {"F", "Am", "VI"},
      {"G", "Am", "VII"},
      {"G#dim7", "Am", "#vii°7"},
      {"C#", "Am", "#III"},
      {"F#m", "Am", "#vi"},
      {"Bb", "Am", "bII"},
      {"D#dim", "Am", "#iv°"},
      {"Caug", "Am", "III+"},
      {"A", "Am", "I"},
      {"Gm", "Dm", "iv"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(RomanNumeral::of(c.chord, keyOf(c.key)), c.numeral) << c.chord << " in " << c.key;
  EXPECT_EQ(RomanNumeral::of("Bb", {"H", KeyMode::major, false}), "bVII") << "an unreadable tonic counts as C";
  for (const char* unreadable : {"", "H", "Hm7", "/", "c"}) EXPECT_FALSE(RomanNumeral::of(unreadable, cMajor));
}

TEST(RomanNumeral, ReadsANumeralAsTheChordItNames) {
  const std::vector<Case> cases = {
      {"Bb7", "C", "bVII7"},      {"Bm7b5", "C", "viiø7"}, {"E", "Am", "V"},   {"Bdim", "Am", "ii°"},
      {"G#dim7", "Am", "#vii°7"}, {"Caug", "Am", "III+"},  {"G", "Am", "VII"}, {"Am9", "Am", "i9"},
      {"G7sus4", "C", "V7sus4"},  {"F#", "C", "#IV"},      {"Cm", "Cm", "i"},  {"Bb", "Dm", "VI"},
      {"F#m", "Gbm", "i"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(RomanNumeral::chordName(c.numeral, keyOf(c.key)), c.chord) << c.numeral << " in " << c.key;
  // The numeral's case has to agree with its quality sign, so I°, iv+ and Iø7 are refused, as are
  // mixed case and a double flat.
  for (const char* unreadable : {"", "X", "b", "#", "IIV", "Vi", "I°", "iv+", "Iø7", "bbVII", "VIII"})
    EXPECT_FALSE(RomanNumeral::chordName(unreadable, cMajor)) << unreadable;
}

TEST(RomanNumeral, EveryChordOfEveryKeyReadsBackFromItsNumeral) {
  for (KeyMode mode : allKeyModes) {
    for (int tonic = 0; tonic < 12; ++tonic) {
      const KeyState key{std::string(NoteNaming::flatNames[static_cast<std::size_t>(tonic)]), mode, false};
      for (int root = 0; root < 12; ++root) {
        for (const ChordPattern& pattern : ChordEngine::patterns()) {
          // The name is spelled by the key first, because chordName() answers in that spelling; A#
          // in C would read back as Bb and fail.
          const std::string name = StrictSpelling::spell(root, key) + pattern.suffix;
          const auto numeral = RomanNumeral::of(name, key);
          ASSERT_TRUE(numeral) << name;
          EXPECT_EQ(RomanNumeral::chordName(*numeral, key), name) << *numeral << " in " << key.tonic;
        }
      }
    }
  }
}

} // namespace zemtrio
