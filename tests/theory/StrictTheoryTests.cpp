// The strict theory through the engines' own operations: naming notes, keys, numerals and suggestions, and the
// standard rule left as it is beside it.

#include "theory/ChordEngine.h"
#include "theory/KeyEngine.h"
#include "theory/KeySignature.h"
#include "theory/NoteNaming.h"
#include "theory/StrictSpelling.h"
#include "theory/SuggestionEngine.h"
#include "theory/TheoryPrinters.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace zemtrio {

namespace {

// Passed as the last argument; calls that leave it out get the standard rule, which is how the
// tests below compare the two.
constexpr TheoryRules strict = TheoryRules::strict;

// The key by its spelling-key text ("Dm" for D minor).
KeyState keyOf(const char* text) { return *KeySignature::readSpellingKey(text); }

std::string tonesOf(const DetectedChord& chord) {
  std::string text;
  for (const ChordTone& tone : chord.tones) text += (text.empty() ? "" : " ") + tone.note;
  return text;
}

} // namespace

// Each row is detected under both rules. Only the spelling may differ: pitch classes and quality
// have to match.
TEST(StrictTheory, DetectSpellsTheRootByTheKeyAndTheTonesFromTheRoot) {
  struct Case {
    std::vector<int> midis;
    const char* spellingKey;
    bool ignoreBass;
    const char* name;
    const char* tones;
    const char* standardName;
  };
  // The key names the root, and the root names the other tones and a bass that belongs to the
  // chord. In C, pitch class 8 is Ab as a root, yet the same pitch under an E chord is its third
  // and gives E/G#. In F# minor, pitch class 5 is the raised seventh, so the chord on it is E#dim
  // and not Fdim.
  const std::vector<Case> cases = {
      {{58, 62, 65}, "Dm", false, "Bb", "Bb D F", "Bb"},
      {{58, 62, 65}, "D", false, "Bb", "Bb D F", "A#"},
      {{56, 60, 63}, "C", false, "Ab", "Ab C Eb", "G#"},
      {{52, 56, 59}, "C", false, "E", "E G# B", "E"},
      {{56, 64, 71}, "C", false, "E/G#", "E G# B", "E/G#"},
      {{48, 56, 63}, "C", false, "Ab/C", "Ab C Eb", "G#/C"},
      {{48, 56, 63}, "C", true, "Ab", "Ab C Eb", "G#"},
      {{53, 56, 59}, "F#m", false, "E#dim", "E# G# B", "Fdim"},
      {{60, 63, 66, 69}, "Eb", false, "Cdim7", "C Eb Gb A", "Cdim7"},
      {{61, 65, 69}, "A", false, "C#aug", "C# E# A", "C#aug"},
      {{66, 70, 73}, "Gb", false, "Gb", "Gb Bb Db", "Gb"},
      {{66, 70, 73}, "Gbm", false, "F#", "F# A# C#", "Gb"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto chord = ChordEngine::detect(c.midis, c.spellingKey, c.ignoreBass, strict);
    ASSERT_TRUE(chord);
    EXPECT_EQ(chord->name, c.name);
    EXPECT_EQ(tonesOf(*chord), c.tones);
    const auto standard = ChordEngine::detect(c.midis, c.spellingKey, c.ignoreBass);
    EXPECT_EQ(standard->name, c.standardName);
    EXPECT_EQ(chord->pitchClasses, standard->pitchClasses);
    EXPECT_EQ(chord->quality, standard->quality);
  }
  // Two notes are too few for a chord, and the three neighbouring semitones on the next line match
  // no pattern.
  EXPECT_FALSE(ChordEngine::detect({60, 64}, "C", false, strict));
  EXPECT_FALSE(ChordEngine::detect({60, 61, 62}, "C", false, strict));
  // A spelling key that names no key spells as the standard rule does.
  for (const char* unreadable : {"", "H", "xb", "C#maj"})
    EXPECT_EQ(ChordEngine::detect({61, 65, 68}, unreadable, false, strict),
              ChordEngine::detect({61, 65, 68}, unreadable, false))
        << unreadable;
}

// The key passed is C throughout, but strict tones follow the written root: C#aug gets E# as its
// third. The fifth would be G## and gives way to A.
TEST(StrictTheory, DescribeSpellsTheTonesFromTheRootAsWritten) {
  struct Case {
    const char* name;
    const char* tones;
    const char* standardTones;
  };
  const std::vector<Case> cases = {
      {"C#aug", "C# E# A", "C# F A"},
      {"Cdim7", "C Eb Gb A", "C D# F# A"},
      {"E", "E G# B", "E G# B"},
      {"Abm7/Gb", "Ab Cb Eb Gb", "G# B D# F#"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(tonesOf(*ChordEngine::describe(c.name, "C", strict)), c.tones) << c.name;
    EXPECT_EQ(tonesOf(*ChordEngine::describe(c.name, "C")), c.standardTones) << c.name;
    // Describing never renames the chord: C#aug stays as written, though C major spells that root
    // Db.
    EXPECT_EQ(ChordEngine::describe(c.name, "C", strict)->name, c.name);
  }
  EXPECT_FALSE(ChordEngine::describe("Cfoo", "C", strict));
}

// The root is spelled by the key. A bass that is a chord tone follows the root, so E/Ab becomes
// E/G# in C; one outside the chord follows the key, so C/A# becomes C/Bb. The suffix is carried
// over even when unknown, and a root or bass that cannot be read stays as it was.
TEST(StrictTheory, RespellingWritesTheRootAndBassInTheKey) {
  struct Case {
    const char* name;
    const char* key;
    const char* respelled;
  };
  const std::vector<Case> cases = {
      {"A#", "Dm", "Bb"},          {"G#m7", "Eb", "Abm7"},
      {"E/Ab", "C", "E/G#"},       {"C/A#", "C", "C/Bb"},
      {"Db/F", "E", "C#/E#"},      {"A#7sus4", "F", "Bb7sus4"},
      {"Cfoo/A#", "C", "Cfoo/Bb"}, {"C/X", "D", "C/X"},
      {"Hm", "C", "Hm"},           {"", "C", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ChordEngine::respell(c.name, keyOf(c.key)), c.respelled) << c.name;
}

// Transposing alone need not give the key's spelling, so each step is followed by respell() in the
// key reached. The trip back must then restore the exact text, not just the same pitches.
TEST(StrictTheory, TransposingUpAndBackGivesTheSameNames) {
  const std::vector<std::string> bases = {"", "/E", "/Bb"};
  for (KeyMode mode : allKeyModes) {
    for (int tonic = 0; tonic < 12; ++tonic) {
      // The key has to come back equal, tonic name included, so it must start under a name that
      // transposed() itself produces.
      const KeyState key{KeySignature::conventionalTonic(tonic, mode), mode, false};
      for (int root = 0; root < 12; ++root) {
        for (const ChordPattern& pattern : ChordEngine::patterns()) {
          for (const std::string& bass : bases) {
            const std::string written =
                std::string(NoteNaming::sharpNames[static_cast<std::size_t>(root)]) + pattern.suffix + bass;
            // The written name uses sharps, so it is first put into the key's spelling; this
            // respelled name is what the round trip is compared with.
            const std::string name = ChordEngine::respell(written, key);
            for (int semitones = 1; semitones < 12; ++semitones) {
              const KeyState moved = KeySignature::transposed(key, semitones);
              const std::string there =
                  ChordEngine::respell(ChordEngine::transpose(name, semitones, std::nullopt), moved);
              const KeyState back = KeySignature::transposed(moved, -semitones);
              ASSERT_EQ(back, key);
              ASSERT_EQ(ChordEngine::respell(ChordEngine::transpose(there, -semitones, std::nullopt), back), name)
                  << name << " in " << key.tonic << " by " << semitones << " (" << there << " in " << moved.tonic
                  << ")";
            }
          }
        }
      }
    }
  }
}

// Both rules must find the same tonic pitch and mode and may differ only in the name, as with F#m
// and Gbm. With no chords at all the answer is C major.
TEST(StrictTheory, KeysGoByTheirConventionalNames) {
  struct Case {
    std::vector<std::string> names;
    const char* strictKey;
    const char* standardKey;
  };
  const std::vector<Case> cases = {
      {{"F#m", "D", "A", "E"}, "F#m", "Gbm"}, {{"C#m", "F#m", "G#"}, "C#m", "Dbm"}, {{"Db", "Gb", "Ab"}, "Db", "Db"},
      {{"F#", "B", "C#"}, "F#", "Gb"},        {{"Am", "Dm", "E"}, "Am", "Am"},      {{}, "C", "C"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(KeyEngine::bestKey(c.names, TheoryRules::strict), keyOf(c.strictKey));
    EXPECT_EQ(KeyEngine::bestKey(c.names), keyOf(c.standardKey));
  }
  // A single chord makes its root the tonic, and a minor chord makes the key minor. Bdim therefore
  // gives B major, and an unreadable or absent name gives C major. Names also move to the
  // conventional one: D#m becomes Ebm, Cb becomes B.
  const std::vector<std::pair<std::optional<std::string_view>, const char*>> inferred = {
      {"Ebm", "Ebm"}, {"D#m", "Ebm"}, {"C#", "Db"}, {"Gb", "F#"},        {"Cb", "B"},
      {"Am7", "Am"},  {"Bdim", "B"},  {"Hm", "C"},  {std::nullopt, "C"},
  };
  for (const auto& [name, key] : inferred) EXPECT_EQ(KeyEngine::infer(name, TheoryRules::strict), keyOf(key));
  EXPECT_EQ(KeyEngine::infer("Ebm"), keyOf("D#m"));
}

// The standard numeral is that of the scale's own chord on the root, so A7 in C is vi and a root
// outside the scale has none. The strict one reads the chord itself and gives VI7.
TEST(StrictTheory, NumeralsOfChromaticChordsWhereTheStandardRuleHasNone) {
  const KeyState c{"C", KeyMode::major, false};
  EXPECT_EQ(SuggestionEngine::romanNumeral("Bb", c, TheoryRules::strict), "bVII");
  EXPECT_EQ(SuggestionEngine::romanNumeral("Bb", c), std::nullopt);
  EXPECT_EQ(SuggestionEngine::romanNumeral("A7", c, TheoryRules::strict), "VI7");
  EXPECT_EQ(SuggestionEngine::romanNumeral("A7", c), "vi");
  EXPECT_EQ(SuggestionEngine::romanNumeral("E", {"A", KeyMode::minor, false}, TheoryRules::strict), "V");
  EXPECT_EQ(SuggestionEngine::romanNumeral("E", {"A", KeyMode::minor, false}), "v");
}

TEST(StrictTheory, SuggestionsAreSpelledByTheKeysSignature) {
  struct Case {
    std::vector<std::string> names;
    const char* key;
    std::vector<Suggestion> suggestions;
  };
  const std::vector<Case> cases = {
      {{"Dm"}, "Dm", {{"Bb", "VI"}, {"C", "VII"}, {"Gm", "iv"}, {"Am", "v"}, {"F", "III"}, {"Edim", "ii°"}}},
      {{"C#m"}, "C#m", {{"A", "VI"}, {"B", "VII"}, {"F#m", "iv"}, {"G#m", "v"}, {"E", "III"}, {"D#dim", "ii°"}}},
      {{"C"}, "Gb", {{"Gb", "I"}, {"Cb", "IV"}, {"Db", "V"}}},
      {{"Bbm"}, "Bbm", {{"Gb", "VI"}, {"Ab", "VII"}}},
  };
  for (const Case& c : cases) {
    const KeyState key = keyOf(c.key);
    // The limit is the length of the expected list, so a short row checks just the first
    // suggestions and their order.
    const int limit = static_cast<int>(c.suggestions.size());
    const auto strictSuggestions = SuggestionEngine::suggestions(c.names, key, limit, TheoryRules::strict);
    EXPECT_EQ(strictSuggestions, c.suggestions) << c.key;
    const auto standard = SuggestionEngine::suggestions(c.names, key, limit);
    // The loop indexes both lists together, so their sizes must agree before it runs.
    ASSERT_EQ(standard.size(), strictSuggestions.size());
    for (std::size_t i = 0; i < standard.size(); ++i) {
      EXPECT_EQ(standard[i].roman, strictSuggestions[i].roman);
      // Names such as A# and Bb differ between the rules, so the chords are compared by pitch
      // class.
      EXPECT_EQ(ChordEngine::pitchClasses(standard[i].name), ChordEngine::pitchClasses(strictSuggestions[i].name));
    }
  }
  // The first number is the tonic's pitch class and the third is the degree counted from 0: tonic
  // 2 in minor with degree 5 is the sixth step of D minor, Bb.
  EXPECT_EQ(SuggestionEngine::chordName(2, KeyMode::minor, 5, "Dm", TheoryRules::strict), "Bb");
  EXPECT_EQ(SuggestionEngine::chordName(2, KeyMode::minor, 5, "D"), "A#");
  EXPECT_EQ(SuggestionEngine::chordName(1, KeyMode::minor, 4, "Dbm", TheoryRules::strict), "G#m");
  EXPECT_EQ(SuggestionEngine::chordName(6, KeyMode::major, 3, "Gb", TheoryRules::strict), "Cb");
  EXPECT_EQ(SuggestionEngine::chordName(6, KeyMode::major, 6, "F#", TheoryRules::strict), "E#dim");
}

} // namespace zemtrio
