/*
 * Checks how chord names are placed in a key and how likely next chords are ranked. The early
 * tests fix the parts: the degree of a chord, its Roman numeral, the diatonic chord names and the
 * progression templates. The later ones fix the ranked list for a given progression, key and
 * limit, then its spelling and exclusions. Degrees count from 0 throughout, except in the labels
 * for single notes, which count from 1.
 */
#include "theory/SuggestionEngine.h"

#include "theory/TheoryPrinters.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace zemtrio {

namespace {

const KeyState cMajor{"C", KeyMode::major, false};
const KeyState aMinor{"A", KeyMode::minor, false};

// Keeps only the names, so that a ranking compares as a plain list; numerals have their own test.
std::vector<std::string> names(const std::vector<Suggestion>& suggestions) {
  std::vector<std::string> result;
  for (const auto& suggestion : suggestions) result.push_back(suggestion.name);
  return result;
}

// Leaves a space after each item, so the failure text can carry on directly with "in".
std::string joined(const std::vector<std::string>& list) {
  std::string text;
  for (const auto& item : list) text += item + " ";
  return text;
}

} // namespace

// Only the root counts: D, Dm and D7 are all degree 1 in C major, and a plain E is still degree 4
// in A minor. The tonic wraps at 12, so 19 and -5 both mean G. An unreadable name becomes root 0,
// which lies in C major but not in D major.
TEST(SuggestionEngine, Degrees) {
  struct Case {
    const char* name;
    int tonic;
    KeyMode mode;
    std::optional<int> expected;
  };
  const Case cases[] = {
      {"G7", 0, KeyMode::major, 4},
      {"Bb", 0, KeyMode::major, std::nullopt},
      {"Bdim", 0, KeyMode::major, 6},
      {"D", 9, KeyMode::minor, 3},
      {"D7", 0, KeyMode::major, 1},
      {"Dm", 0, KeyMode::major, 1},
      {"E", 9, KeyMode::minor, 4},
      {"Hm", 0, KeyMode::major, 0}, // unreadable counts as root 0
      {"Hm", 2, KeyMode::major, std::nullopt},
      {"C/E", 0, KeyMode::major, 0},
      {"Bb", 5, KeyMode::major, 3},
      {"G#", 9, KeyMode::minor, std::nullopt},
      {"A#", 10, KeyMode::major, 0},
      {"G", 19, KeyMode::major, 0},
      {"G", -5, KeyMode::major, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(SuggestionEngine::degree(c.name, c.tonic, c.mode), c.expected) << c.name;
}

// Case and sign carry the triad quality: upper case is major, lower case minor, and the ring marks
// diminished.
TEST(SuggestionEngine, RomanNames) {
  const char* major[] = {"I", "ii", "iii", "IV", "V", "vi", "vii°"};
  const char* minor[] = {"i", "ii°", "III", "iv", "v", "VI", "VII"};
  for (int degree = 0; degree < 7; ++degree) {
    EXPECT_EQ(SuggestionEngine::romanName(KeyMode::major, degree), major[degree]);
    EXPECT_EQ(SuggestionEngine::romanName(KeyMode::minor, degree), minor[degree]);
  }
  // Spells the ring by its code point, so a lookalike character would fail.
  EXPECT_EQ(SuggestionEngine::romanName(KeyMode::major, 6), "vii\u00B0");
  // Outside 0-6 is a precondition violation; it must not crash.
  EXPECT_EQ(SuggestionEngine::romanName(KeyMode::major, 7), "");
  EXPECT_EQ(SuggestionEngine::romanName(KeyMode::minor, -1), "");
}

// The numeral describes the degree in the key, not the chord as played. D7 in C major stays ii and
// E in A minor stays v, although both chords have a major third.
TEST(SuggestionEngine, RomanNumeralsInAKey) {
  struct Case {
    const char* name;
    KeyState key;
    std::optional<std::string> expected;
  };
  // Chord and tonic are matched by pitch, not spelling, so F#m is i in Gb minor.
  const Case cases[] = {
      {"G7", cMajor, "V"},
      {"Bb", cMajor, std::nullopt},
      {"Bdim", cMajor, "vii°"},
      {"D", aMinor, "iv"},
      {"D7", cMajor, "ii"},
      {"Dm", cMajor, "ii"},
      {"E", aMinor, "v"},
      {"Am", cMajor, "vi"},
      {"Hm", cMajor, "I"},
      {"G", KeyState{"H", KeyMode::major, false}, "V"}, // unreadable tonic counts as C
      {"Bb", KeyState{"F", KeyMode::major, true}, "IV"},
      {"F#m", KeyState{"Gb", KeyMode::minor, false}, "i"},
  };
  for (const auto& c : cases) EXPECT_EQ(SuggestionEngine::romanNumeral(c.name, c.key), c.expected) << c.name;
}

// An unreadable tonic gives no label here, unlike the numerals above, which fall back to C.
TEST(SuggestionEngine, ScaleDegreeLabels) {
  const KeyState dMinor{"D", KeyMode::minor, false};
  struct Case {
    int midi;
    KeyState key;
    std::optional<std::string> expected;
  };
  // The octave is ignored: 50 and 62 are both "1" in D minor. For 70, the pitch class is 10, which
  // is 8 above D, the sixth step. Minor is natural minor, so G# has no label in A minor.
  const Case cases[] = {
      {62, dMinor, "1"},
      {65, dMinor, "3"},
      {70, dMinor, "6"},
      {71, dMinor, std::nullopt},
      {50, dMinor, "1"},
      {60, dMinor, "7"},
      {64, dMinor, "2"},
      {60, cMajor, "1"},
      {71, cMajor, "7"},
      {61, cMajor, std::nullopt},
      {-1, cMajor, "7"},
      {60, KeyState{"H", KeyMode::major, false}, std::nullopt},
      {60, KeyState{"", KeyMode::major, false}, std::nullopt},
      {58, KeyState{"Bb", KeyMode::major, false}, "1"},
      {57, aMinor, "1"},
      {56, aMinor, std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(SuggestionEngine::scaleDegreeLabel(c.midi, c.key), c.expected) << c.midi << " in " << c.key.tonic;
}

TEST(SuggestionEngine, DiatonicChordNames) {
  const char* cMajorNames[] = {"C", "Dm", "Em", "F", "G", "Am", "Bdim"};
  const char* aMinorNames[] = {"Am", "Bdim", "C", "Dm", "Em", "F", "G"};
  for (int degree = 0; degree < 7; ++degree) {
    EXPECT_EQ(SuggestionEngine::chordName(0, KeyMode::major, degree, "C"), cMajorNames[degree]);
    EXPECT_EQ(SuggestionEngine::chordName(9, KeyMode::minor, degree, "A"), aMinorNames[degree]);
  }
  // The last argument alone chooses the spelling; the mode does not. Pitch class 2 + 8 = 10 is A#
  // under "D" but Bb under "Dm".
  EXPECT_EQ(SuggestionEngine::chordName(2, KeyMode::minor, 5, "D"), "A#");
  EXPECT_EQ(SuggestionEngine::chordName(2, KeyMode::minor, 5, "Dm"), "Bb");
  EXPECT_EQ(SuggestionEngine::chordName(5, KeyMode::major, 3, "F"), "Bb");
  EXPECT_EQ(SuggestionEngine::chordName(10, KeyMode::major, 6, "Bb"), "Adim");
  EXPECT_EQ(SuggestionEngine::chordName(6, KeyMode::minor, 0, ""), "F#m");
  // A degree outside 0 to 6 gives an empty name instead of reading past the scale.
  EXPECT_EQ(SuggestionEngine::chordName(0, KeyMode::major, 7, "C"), "");
  EXPECT_EQ(SuggestionEngine::chordName(0, KeyMode::major, -1, "C"), "");
}

// Entries are degrees from 0, so {0, 4, 5, 3} is I V vi IV. Lengths differ, from three to eight
// chords in major, which limits how long a run each one can give.
TEST(SuggestionEngine, TemplateTables) {
  EXPECT_EQ(SuggestionEngine::templates(KeyMode::major),
            (SuggestionEngine::DegreeTemplates{
                {0, 4, 5, 3}, {0, 5, 3, 4}, {0, 3, 5, 4}, {1, 4, 0}, {0, 3, 4}, {0, 4, 5, 2, 3, 0, 3, 4}}));
  EXPECT_EQ(SuggestionEngine::templates(KeyMode::minor),
            (SuggestionEngine::DegreeTemplates{{0, 6, 5, 4}, {0, 5, 2, 6}, {0, 3, 4}, {1, 4, 0}, {0, 5, 6, 0}}));
}

// The result is how many of the latest chords, followed by the candidate, match a stretch of some
// template; the longest match wins. Templates are read as loops, and a run can't exceed the
// template length minus one. After 0 4 in major, candidate 5 continues {0, 4, 5, 3}, so the run is
// 2. The candidate itself is not counted.
TEST(SuggestionEngine, TemplateRun) {
  const auto& major = SuggestionEngine::templates(KeyMode::major);
  const auto& minor = SuggestionEngine::templates(KeyMode::minor);
  struct Case {
    std::vector<int> degrees;
    int candidate;
    SuggestionEngine::DegreeTemplates templates;
    int expected;
  };
  const Case cases[] = {
      {{}, 4, major, 0},
      {{0}, 4, major, 1},
      {{0}, 6, major, 0},
      {{0, 4}, 5, major, 2},
      {{0, 4, 5}, 3, major, 3},
      {{0, 4, 5, 3}, 0, major, 3}, // bound n - 1 = 3 for the four-chord templates (cyclic: 4 5 3 | 0)
      {{3, 0, 4, 5, 3}, 0, major, 3},
      {{0, 4, 5, 2, 3, 0, 3}, 4, major, 7},
      {{5, 2, 3, 0, 3}, 4, major, 5},
      {{1, 4}, 0, major, 2},
      {{4}, 0, major, 1}, // 1 4 0 and the cyclic wrap of 0 4 5 2 3 0 3 4 ... 0 4
      {{2}, 1, major, 0},
      {{0}, 6, minor, 1},
      {{0, 6}, 5, minor, 2},
      {{0, 5, 6}, 0, minor, 3},
      {{0}, 9, major, 0},
      {{4}, 0, SuggestionEngine::DegreeTemplates{}, 0},
      {{4}, 0, SuggestionEngine::DegreeTemplates{{0}}, 0}, // a one-element template bounds the run at 0
      {{0, 0}, 0, SuggestionEngine::DegreeTemplates{{0, 0, 0}}, 2},
  };
  for (const auto& c : cases) {
    std::string text;
    for (int d : c.degrees) text += std::to_string(d) + " ";
    EXPECT_EQ(SuggestionEngine::templateRun(c.degrees, c.candidate, c.templates), c.expected)
        << text << "-> " << c.candidate;
  }
}

TEST(SuggestionEngine, WorkedExamples) {
  struct Case {
    std::vector<std::string> progression;
    KeyState key;
    // An upper bound: zero or less gives an empty list, and a large value gives whatever chords
    // are left.
    int limit;
    std::vector<std::string> expected;
  };
  // The last chord is left out by degree, not by name: after E in A minor, Em is missing. A last
  // chord outside the key excludes nothing, so Eb in C major leaves all seven. Placed after C, Eb
  // leaves the same six as C alone. An empty progression gives no suggestions.
  const Case cases[] = {
      {{"C"}, cMajor, 6, {"G", "F", "Am", "Dm", "Em", "Bdim"}},
      {{"C", "G"}, cMajor, 6, {"C", "Am", "F", "Dm", "Em", "Bdim"}},
      {{"C", "G", "Am"}, cMajor, 6, {"F", "Em", "Dm", "G", "C", "Bdim"}},
      {{"Dm", "G"}, cMajor, 6, {"C", "Am", "F", "Em", "Bdim", "Dm"}},
      {{"Eb"}, cMajor, 6, {"C", "F", "G", "Am", "Dm", "Em"}},
      {{"Eb"}, cMajor, 10, {"C", "F", "G", "Am", "Dm", "Em", "Bdim"}},
      {{"Am"}, aMinor, 6, {"F", "G", "Dm", "Em", "C", "Bdim"}},
      {{"Am", "E"}, aMinor, 6, {"Am", "F", "Dm", "G", "C", "Bdim"}},
      {{"C", "Eb"}, cMajor, 6, {"G", "F", "Am", "Dm", "Em", "Bdim"}},
      {{"C"}, cMajor, 0, {}},
      {{"C"}, cMajor, -3, {}},
      {{}, cMajor, 6, {}},
      {{"C"}, cMajor, 100, {"G", "F", "Am", "Dm", "Em", "Bdim"}},
      {{"C"}, cMajor, 2, {"G", "F"}},
      {{"Hm"}, KeyState{"H", KeyMode::major, false}, 1, {"G"}}, // both read as C: after C in C major
  };
  for (const auto& c : cases)
    EXPECT_EQ(names(SuggestionEngine::suggestions(c.progression, c.key, c.limit)), c.expected)
        << joined(c.progression) << "in " << c.key.tonic << " limit " << c.limit;
}

TEST(SuggestionEngine, RomanNumeralsAndIdsOfSuggestions) {
  const auto after = SuggestionEngine::suggestions({"C", "G"}, cMajor, 6);
  // Guards the fixed indexes below, which would run past the end of a shorter list.
  ASSERT_EQ(after.size(), 6u);
  EXPECT_EQ(after[0], (Suggestion{"C", "I"}));
  EXPECT_EQ(after[1], (Suggestion{"Am", "vi"}));
  EXPECT_EQ(after[5], (Suggestion{"Bdim", "vii°"}));
  EXPECT_EQ(after[5].id(), "Bdim-vii°");

  const auto minor = SuggestionEngine::suggestions({"Am", "E"}, aMinor, 6);
  ASSERT_EQ(minor.size(), 6u);
  EXPECT_EQ(minor[0], (Suggestion{"Am", "i"}));
  // The same Bdim is vii° in C major and ii° here, so the id, built from name and numeral, differs
  // between the keys.
  EXPECT_EQ(minor[5], (Suggestion{"Bdim", "ii°"}));
}

TEST(SuggestionEngine, SpellsWithTheKeyTonic) {
  // D minor, tonic text "D": sharps, so the sixth degree is A#.
  const auto dMinor = SuggestionEngine::suggestions({"Eb"}, KeyState{"D", KeyMode::minor, false}, 7);
  // Without this flag the test would pass silently if no suggestion had the numeral VI.
  bool sawSixth = false;
  for (const auto& suggestion : dMinor)
    if (suggestion.roman == "VI") {
      EXPECT_EQ(suggestion.name, "A#");
      sawSixth = true;
    }
  EXPECT_TRUE(sawSixth);
  // The last chord F takes up no place, so all six others fit the limit and Bb is sure to be among
  // them.
  const auto fMajor = SuggestionEngine::suggestions({"F"}, KeyState{"F", KeyMode::major, false}, 6);
  bool sawFourth = false;
  for (const auto& suggestion : fMajor)
    if (suggestion.roman == "IV") {
      EXPECT_EQ(suggestion.name, "Bb");
      sawFourth = true;
    }
  EXPECT_TRUE(sawFourth);
}

TEST(SuggestionEngine, TheLastChordIsNeverSuggestedThePreviousOneOnlyPenalised) {
  const KeyState keys[] = {cMajor, aMinor};
  for (const auto& key : keys) {
    for (int last = 0; last < 7; ++last) {
      // The tonic numbers 0 and 9 belong to C and A, so another key in the list above would need
      // its own number here.
      const std::string lastName =
          SuggestionEngine::chordName(key.mode == KeyMode::major ? 0 : 9, key.mode, last, key.tonic);
      // A limit of 7 leaves room for every degree, so a count of six proves that the last chord
      // was removed and not just cut off by the limit.
      const auto result = SuggestionEngine::suggestions({lastName}, key, 7);
      EXPECT_EQ(result.size(), 6u);
      for (const auto& suggestion : result) EXPECT_NE(suggestion.name, lastName);
    }
  }
  // Dm, G: Dm is penalised but still offered, last.
  EXPECT_EQ(names(SuggestionEngine::suggestions({"Dm", "G"}, cMajor, 6)).back(), "Dm");
}

} // namespace zemtrio
