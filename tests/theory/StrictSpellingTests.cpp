/*
 * Checks the strict rule for naming notes: spell() picks a name by key, chordTones() by the
 * chord's root, and SpelledNote holds the letter and accidental that a name stands for. Most cases
 * are tables whose results are joined into one text, so the order of the notes counts as well as
 * their names.
 */
#include "theory/StrictSpelling.h"

#include "theory/ChordEngine.h"
#include "theory/KeySignature.h"
#include "theory/NoteNaming.h"
#include "theory/Scale.h"
#include "theory/SpelledNote.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace zemtrio {

namespace {

// The key by its spelling-key text ("Cm" for C minor).
KeyState keyOf(const char* text) { return *KeySignature::readSpellingKey(text); }

// The tonic's name gives the pitch class to start from, while spell() chooses the letters; that is
// how the key Gbm yields a scale starting on F#. The tonic must be readable, since its pitch class
// is dereferenced unchecked.
std::vector<std::string> scaleOf(const KeyState& key) {
  std::vector<std::string> notes;
  for (int pitchClass : Scale::pitchClasses(*NoteNaming::pitchClass(key.tonic), key.mode))
    notes.push_back(StrictSpelling::spell(pitchClass, key));
  return notes;
}

std::string joined(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : " ") + name;
  return text;
}

// The suffix must belong to a known pattern because it is dereferenced; an unreadable root is
// allowed and gives an empty list.
std::vector<std::string> tonesOf(const char* root, const char* suffix) {
  return StrictSpelling::chordTones(root, *ChordEngine::pattern(suffix));
}

} // namespace

TEST(StrictSpelling, EveryKeySpellsItsScaleWithItsOwnSignature) {
  struct Case {
    const char* key;
    const char* scale;
  };
  const std::vector<Case> cases = {
      {"Cm", "C D Eb F G Ab Bb"},      {"Dm", "D E F G A Bb C"},        {"F#m", "F# G# A B C# D E"},
      {"F#", "F# G# A# B C# D# E#"},   {"Gb", "Gb Ab Bb Cb Db Eb F"},   {"C#", "C# D# E# F# G# A# B#"},
      {"Abm", "Ab Bb Cb Db Eb Fb Gb"}, {"A#m", "A# B# C# D# E# F# G#"}, {"Gbm", "F# G# A B C# D E"},
      {"Dbm", "C# D# E F# G# A B"},
  };
  for (const Case& c : cases) EXPECT_EQ(joined(scaleOf(keyOf(c.key))), c.scale) << c.key;

  // Every key with a signature: seven letters once each, as many sharps or flats as its signature holds.
  for (KeyMode mode : allKeyModes) {
    for (const char* tonic :
         {"C", "C#", "Db", "D", "D#", "Eb", "E", "F", "F#", "Gb", "G", "G#", "Ab", "A", "A#", "Bb", "B", "Cb"}) {
      const int signature = *KeySignature::accidentals(tonic, mode);
      // Past seven accidentals a scale needs a double one, as G# major does with eight sharps, so
      // the counts below would not hold.
      if (std::abs(signature) > 7) continue;
      SCOPED_TRACE(std::string(tonic) + " " + std::string(toString(mode)));
      std::set<char> letters;
      int sharps = 0, flats = 0;
      for (const std::string& note : scaleOf({tonic, mode, false})) {
        letters.insert(note[0]);
        // A two-character name is a letter with one accidental; the conditional picks which
        // counter is raised.
        if (note.size() == 2) ++(note[1] == '#' ? sharps : flats);
      }
      EXPECT_EQ(letters.size(), 7u);
      EXPECT_EQ(signature >= 0 ? sharps : flats, std::abs(signature));
      EXPECT_EQ(signature >= 0 ? flats : sharps, 0);
    }
  }
}

// In major the fourth is raised and the other chromatic notes are lowered. Minor lowers the second
// and raises the third, fourth, sixth and seventh. In C# major the raised fourth would be F##, so
// the plain G is expected.
TEST(StrictSpelling, ChromaticNotesFollowTheHarmonicChromaticScale) {
  struct Case {
    const char* key;
    std::vector<int> pitchClasses;
    const char* names;
  };
  const std::vector<Case> cases = {
      {"C", {1, 3, 6, 8, 10}, "Db Eb F# Ab Bb"},
      {"Am", {10, 1, 3, 6, 8}, "Bb C# D# F# G#"},
      {"Dm", {3, 6, 8, 11, 1}, "Eb F# G# B C#"},
      {"E", {5, 7, 10, 0, 2}, "F G A# C D"},
      {"Bb", {11, 1, 4, 6, 8}, "Cb Db E Gb Ab"},
      // Names that would take a double accidental give way to the plain letter.
      {"Gb", {7, 9}, "G A"},
      {"C#", {7}, "G"},
      {"D#m", {2, 9, 7}, "D A G"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> names;
    for (int pitchClass : c.pitchClasses) names.push_back(StrictSpelling::spell(pitchClass, keyOf(c.key)));
    EXPECT_EQ(joined(names), c.names) << c.key;
  }
}

// Pitch classes outside 0 to 11 wrap, negative ones too: -2 becomes 10, Bb in C.
TEST(StrictSpelling, ASpellingKeyTextNamesTheKeyOrFallsBackToTheStandardRule) {
  struct Case {
    int pitchClass;
    const char* spellingKey;
    const char* name;
  };
  const std::vector<Case> cases = {
      {10, "Dm", "Bb"}, {10, "D", "Bb"}, {1, "Dm", "C#"},  {4, "Dbm", "E"}, {4, "Db", "Fb"},
      {10, "", "A#"},   {10, "H", "A#"}, {10, "xb", "Bb"}, {-2, "C", "Bb"}, {13, "C", "Db"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(StrictSpelling::spell(c.pitchClass, c.spellingKey), c.name) << c.pitchClass << " in " << c.spellingKey;
}

// No key takes part here. The third and fifth keep their letters, as in E# G# B#, unless that
// takes a double accidental: the seventh of Cdim7 would be Bbb and becomes A. A ninth is listed
// right after the root.
TEST(StrictSpelling, ChordTonesStandOnTheLettersTheirRolesName) {
  struct Case {
    const char* root;
    const char* suffix;
    const char* tones;
  };
  const std::vector<Case> cases = {
      {"E", "", "E G# B"},        {"Ab", "", "Ab C Eb"},     {"Bb", "7", "Bb D F Ab"}, {"F#", "maj9", "F# G# A# C# E#"},
      {"C", "dim7", "C Eb Gb A"}, {"C#", "aug", "C# E# A"},  {"B", "m7b5", "B D F A"}, {"Db", "6add9", "Db Eb F Ab Bb"},
      {"G", "sus4", "G C D"},     {"Eb", "sus2", "Eb F Bb"}, {"Cb", "m", "Cb D Gb"},   {"E#", "m", "E# G# B#"},
  };
  for (const Case& c : cases) EXPECT_EQ(joined(tonesOf(c.root, c.suffix)), c.tones) << c.root << c.suffix;
  EXPECT_TRUE(tonesOf("H", "m").empty());
}

// Letters count from C as 0 to B as 6, and the second number is the accidental, sharps positive.
// Names with two accidentals cannot be read, but a value can hold them.
TEST(SpelledNote, ReadsTheNamesTheSystemReadsAndGivesWayPastOneAccidental) {
  EXPECT_EQ(SpelledNote::read("E#"), (SpelledNote{2, 1}));
  EXPECT_EQ(SpelledNote::read("Cb"), (SpelledNote{0, -1}));
  for (const char* unreadable : {"", "H", "Bbb", "c", "C##"}) EXPECT_FALSE(SpelledNote::read(unreadable)) << unreadable;
  EXPECT_EQ(SpelledNote::read("Cb")->pitchClass(), 11);
  EXPECT_EQ((SpelledNote{6, -2}.name()), "A");  // Bbb
  EXPECT_EQ((SpelledNote{4, 2}.name()), "A");   // G##
  // B## is pitch class 1, which has no plain letter, so the name keeps to the sharp side with C#;
  // Fbb below keeps to the flat side with Eb.
  EXPECT_EQ((SpelledNote{6, 2}.name()), "C#");  // B##
  EXPECT_EQ((SpelledNote{3, -2}.name()), "Eb"); // Fbb
  EXPECT_EQ(SpelledNote::read("C")->above(-1, 11), (SpelledNote{6, 0}));
}

} // namespace zemtrio
