/*
 * Pins down how keys are counted, named, read and moved. A signed accidental count decides between
 * enharmonic names: the name with the smaller count is preferred, and a key whose count lies
 * beyond seven is spelled as its enharmonic. The tests check the functions against each other as
 * well as against fixed rows, so counting, reading a key text, writing it back and transposing
 * have to agree on names.
 */
#include "theory/KeySignature.h"

#include "theory/NoteNaming.h"
#include "theory/TheoryPrinters.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace zemtrio {

namespace {

// The 30 keys with a signature of their own, by their spelling-key texts.
const char* const signatureKeys[] = {"C",   "G",   "D",   "A",  "E",  "B",  "F#", "C#",  "F",   "Bb",
                                     "Eb",  "Ab",  "Db",  "Gb", "Cb", "Am", "Em", "Bm",  "F#m", "C#m",
                                     "G#m", "D#m", "A#m", "Dm", "Gm", "Cm", "Fm", "Bbm", "Ebm", "Abm"};

} // namespace

TEST(KeySignature, CountsTheSharpsAndFlatsOfEveryKey) {
  struct Case {
    const char* tonic;
    KeyMode mode;
    std::optional<int> accidentals;
  };
  // Sharps count up and flats down, and a minor key stands three below the major on the same
  // tonic: Gb major is -6, so Gb minor is -9. Counts past seven are still given, as with G# major
  // at 8; H, the empty text and Bbb give no count.
  const std::vector<Case> cases = {
      {"C", KeyMode::major, 0},   {"G", KeyMode::major, 1},   {"F#", KeyMode::major, 6},  {"C#", KeyMode::major, 7},
      {"F", KeyMode::major, -1},  {"Gb", KeyMode::major, -6}, {"Cb", KeyMode::major, -7}, {"A", KeyMode::minor, 0},
      {"F#", KeyMode::minor, 3},  {"A#", KeyMode::minor, 7},  {"D", KeyMode::minor, -1},  {"C", KeyMode::minor, -3},
      {"Ab", KeyMode::minor, -7}, {"G#", KeyMode::major, 8},  {"Gb", KeyMode::minor, -9}, {"Fb", KeyMode::major, -8},
      {"B#", KeyMode::major, 12}, {"H", KeyMode::major, {}},  {"", KeyMode::minor, {}},   {"Bbb", KeyMode::major, {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(KeySignature::accidentals(c.tonic, c.mode), c.accidentals) << c.tonic << " " << toString(c.mode);
}

TEST(KeySignature, AKeyOfAPitchClassGoesByTheNameWithFewerAccidentals) {
  for (KeyMode mode : allKeyModes) {
    for (int pitchClass = 0; pitchClass < 12; ++pitchClass) {
      const std::string name = KeySignature::conventionalTonic(pitchClass, mode);
      SCOPED_TRACE(name + " " + std::string(toString(mode)));
      EXPECT_EQ(NoteNaming::pitchClass(name), pitchClass);
      const int fewest = std::abs(*KeySignature::accidentals(name, mode));
      EXPECT_LE(fewest, 6);
      // Seven letters, each natural, sharp and flat: all 21 names with at most one accidental, so
      // no such rival for the pitch class goes unchecked.
      for (const char* other : {"C",  "B#", "C#", "Db", "D",  "D#", "Eb", "E",  "Fb", "E#", "F",
                                "F#", "Gb", "G",  "G#", "Ab", "A",  "A#", "Bb", "B",  "Cb"}) {
        if (NoteNaming::pitchClass(other) != pitchClass) continue;
        EXPECT_LE(fewest, std::abs(*KeySignature::accidentals(other, mode))) << other;
      }
    }
  }
  // The ties of six take the names the key picker offers.
  EXPECT_EQ(KeySignature::conventionalTonic(6, KeyMode::major), "F#");
  EXPECT_EQ(KeySignature::conventionalTonic(3, KeyMode::minor), "Eb");
  EXPECT_EQ(KeySignature::conventionalTonic(1, KeyMode::major), "Db");
  EXPECT_EQ(KeySignature::conventionalTonic(1, KeyMode::minor), "C#");
  // -4 wraps round to pitch class 8, where G# minor with five sharps beats Ab minor with seven
  // flats.
  EXPECT_EQ(KeySignature::conventionalTonic(-4, KeyMode::minor), "G#");
}

TEST(KeySignature, KeysWithoutASignatureSpellAsTheirEnharmonic) {
  struct Case {
    const char* tonic;
    KeyMode mode;
    const char* spelledAs;
  };
  // Seven sharps or flats still make a signature, so Cb major and A# minor keep their names, while
  // Gb minor at -9 becomes F# minor at 3. A tonic that cannot be read falls back to C in either
  // mode.
  const std::vector<Case> cases = {
      {"Gb", KeyMode::minor, "F#"}, {"Db", KeyMode::minor, "C#"}, {"D#", KeyMode::major, "Eb"},
      {"G#", KeyMode::major, "Ab"}, {"A#", KeyMode::major, "Bb"}, {"Fb", KeyMode::major, "E"},
      {"E#", KeyMode::minor, "F"},  {"Cb", KeyMode::major, "Cb"}, {"A#", KeyMode::minor, "A#"},
      {"Gb", KeyMode::major, "Gb"}, {"H", KeyMode::major, "C"},   {"", KeyMode::minor, "C"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(KeySignature::signatureTonic(c.tonic, c.mode), c.spelledAs) << c.tonic << " " << toString(c.mode);
}

TEST(KeySignature, SpellingKeyTextsNameKeys) {
  struct Case {
    const char* text;
    const char* tonic; // nullptr: no key
    KeyMode mode;
  };
  // A capital tonic and at most one m are accepted, with nothing between or after them. E#m is
  // read although its eight sharps go beyond any signature, so a key that reads well may still
  // need signatureTonic.
  const std::vector<Case> cases = {
      {"D", "D", KeyMode::major},      {"Dm", "D", KeyMode::minor},      {"Bbm", "Bb", KeyMode::minor},
      {"F#", "F#", KeyMode::major},    {"E#m", "E#", KeyMode::minor},    {"", nullptr, KeyMode::major},
      {"m", nullptr, KeyMode::major},  {"dm", nullptr, KeyMode::major},  {"Dmaj", nullptr, KeyMode::major},
      {"Hm", nullptr, KeyMode::major}, {"Dmm", nullptr, KeyMode::major}, {"D m", nullptr, KeyMode::major},
  };
  for (const Case& c : cases) {
    const auto key = KeySignature::readSpellingKey(c.text);
    if (!c.tonic) {
      EXPECT_FALSE(key) << c.text;
      continue;
    }
    EXPECT_EQ(key, (KeyState{c.tonic, c.mode, false})) << c.text;
  }
  for (const char* text : signatureKeys)
    EXPECT_EQ(KeySignature::spellingKey(*KeySignature::readSpellingKey(text)), text);
}

TEST(KeySignature, TransposedKeysTakeTheirConventionalNames) {
  struct Case {
    const char* key;
    int semitones;
    const char* moved;
  };
  // A move by whole octaves, 0 included, keeps the given name: Gb stays Gb, although G down one
  // becomes F#. Other moves are named from the pitch class they reach: A is 9, and 9 - 25 = -16
  // wraps to 8, hence G#m.
  const std::vector<Case> cases = {
      {"C", 1, "Db"},   {"Cm", 1, "C#m"}, {"Dm", 1, "Ebm"}, {"E", -2, "D"},     {"G", -1, "F#"},
      {"Gb", 12, "Gb"}, {"Gb", 0, "Gb"},  {"Gb", 13, "G"},  {"Am", -25, "G#m"},
  };
  for (const Case& c : cases) {
    KeyState key = *KeySignature::readSpellingKey(c.key);
    // Reading gives an unlocked key, so the lock is set by hand to show that a move carries it
    // over.
    key.locked = true;
    const KeyState moved = KeySignature::transposed(key, c.semitones);
    EXPECT_EQ(KeySignature::spellingKey(moved), c.moved) << c.key << " by " << c.semitones;
    EXPECT_TRUE(moved.locked);
  }
}

} // namespace zemtrio
