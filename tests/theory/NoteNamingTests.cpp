/*
 * Checks the conversion between pitch classes and note names in both directions. Numbers are
 * folded into 0 to 11 and then spelled from a sharp or a flat table, chosen by the key text.
 * Reading goes the other way and accepts more spellings than the tables produce, so Cb reads as 11
 * but is written back as B.
 */
#include "theory/NoteNaming.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace zemtrio {

// The % operator keeps the sign of its left operand, so -1 % 12 is -1 and needs a correction to
// reach 11.
TEST(NoteNaming, PitchClassOfIsNonNegative) {
  EXPECT_EQ(NoteNaming::pitchClassOf(-1), 11);
  EXPECT_EQ(NoteNaming::pitchClassOf(13), 1);
  EXPECT_EQ(NoteNaming::pitchClassOf(-12), 0);
  EXPECT_EQ(NoteNaming::pitchClassOf(-13), 11);
}

TEST(NoteNaming, TablesDifferOnlyOnBlackKeys) {
  const std::string_view sharps[] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
  const std::string_view flats[] = {"C", "Db", "D", "Eb", "E", "F", "Gb", "G", "Ab", "A", "Bb", "B"};
  for (std::size_t i = 0; i < 12; ++i) {
    EXPECT_EQ(NoteNaming::sharpNames[i], sharps[i]);
    EXPECT_EQ(NoteNaming::flatNames[i], flats[i]);
  }
}

// The number is folded before lookup: 25 becomes 1, and -13 becomes 11.
TEST(NoteNaming, SpellsUnderTheSpellingKey) {
  struct Case {
    int pitchClass;
    const char* key;
    const char* expected;
  };
  const Case cases[] = {
      {10, "F", "Bb"}, {10, "Dm", "Bb"}, {10, "G", "A#"}, {10, "D", "A#"},  {10, "Gb", "Bb"}, {10, "", "A#"},
      {11, "Cb", "B"}, {-1, "C", "B"},   {13, "C", "C#"}, {1, "Bb", "Db"},  {1, "Eb", "Db"},  {3, "Ab", "Eb"},
      {6, "Gm", "Gb"}, {8, "Cm", "Ab"},  {1, "Fm", "Db"}, {3, "Bbm", "Eb"}, {6, "Ebm", "Gb"}, {6, "F#", "F#"},
      {1, "C", "C#"},  {3, "B", "D#"},   {8, "A", "G#"},  {8, "E", "G#"},   {1, "dm", "C#"},  {1, "Am", "C#"},
      {1, "xb", "Db"}, {0, "F", "C"},    {4, "Bb", "E"},  {-2, "F", "Bb"},  {25, "", "C#"},   {-13, "Gb", "B"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(NoteNaming::spell(c.pitchClass, c.key), c.expected) << c.pitchClass << " under '" << c.key << "'";
}

// These cases fit one rule: a lowercase b anywhere in the text, or exactly F, Dm, Gm, Cm or Fm.
// The text need not name a real key, as "b" shows.
TEST(NoteNaming, FlatKeysAndTheLetterTest) {
  for (const char* key : {"F", "Bb", "Eb", "Ab", "Db", "Gb", "Cb", "Dm", "Gm", "Cm", "Fm", "Bbm", "Ebm", "b"})
    EXPECT_TRUE(NoteNaming::prefersFlats(key)) << key;
  for (const char* key : {"C", "G", "D", "A", "E", "B", "F#", "C#", "", "Am", "Em", "D#m", "f", "FM", "F "})
    EXPECT_FALSE(NoteNaming::prefersFlats(key)) << key;
}

// Seven letters, each plain, sharp or flat, make 21. B# and Cb wrap around the octave to 0 and 11.
TEST(NoteNaming, ReadsExactlyTheTwentyOneNames) {
  const std::pair<const char*, int> names[] = {
      {"C", 0},  {"B#", 0}, {"C#", 1}, {"Db", 1},  {"D", 2},   {"D#", 3}, {"Eb", 3},
      {"E", 4},  {"Fb", 4}, {"E#", 5}, {"F", 5},   {"F#", 6},  {"Gb", 6}, {"G", 7},
      {"G#", 8}, {"Ab", 8}, {"A", 9},  {"A#", 10}, {"Bb", 10}, {"B", 11}, {"Cb", 11},
  };
  for (const auto& [name, pitchClass] : names) EXPECT_EQ(NoteNaming::pitchClass(name), pitchClass) << name;
}

TEST(NoteNaming, RejectsEverythingElse) {
  for (const char* name : {"c", "C♯", "D♭", "Bbb", "C##", "H", "", " C", "C ", "Cm", "c#", "B#b", "E#5", "Fbb"})
    EXPECT_EQ(NoteNaming::pitchClass(name), std::nullopt) << name;
}

TEST(NoteNaming, BlackKeys) {
  const std::pair<int, bool> cases[] = {{61, true},  {60, false}, {-2, true},   {-1, false}, {63, true},
                                        {64, false}, {66, true},  {68, true},   {70, true},  {71, false},
                                        {21, false}, {22, true},  {108, false}, {0, false},  {1, true}};
  for (const auto& [midi, black] : cases) EXPECT_EQ(NoteNaming::isBlackKey(midi), black) << midi;
}

} // namespace zemtrio
