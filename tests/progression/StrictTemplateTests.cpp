// Templates as their labels name the chords (the strict theory), beside the standard realisation of their degrees.

#include "StepTexts.h"

#include "progression/ProgressionLibrary.h"
#include "progression/TemplateRealization.h"

#include "theory/ChordEngine.h"
#include "theory/NoteNaming.h"
#include "theory/RomanNumeral.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace zemtrio {

namespace {

const std::string enDash = "\u2013";

using StepTexts::names;
using StepTexts::romans;

// Realizes a library template under the strict rules. The id must be in the library, since the
// result of find is dereferenced unchecked. The key passed is major for every template, yet
// andalusian in C is expected to start on Cm: the mode of this key does not decide the chords.
std::vector<ProgressionStep> strictly(const char* id, const char* tonic) {
  return ProgressionLibrary::realize(*ProgressionLibrary::find(id), {tonic, KeyMode::major, false},
                                     TheoryRules::strict);
}

} // namespace

TEST(StrictTemplates, ChordsAreTheOnesTheLabelNames) {
  struct Case {
    const char* id;
    const char* tonic;
    std::vector<std::string> names;
    std::vector<std::string> romans;
  };
  // Each row pairs the chord names with the numerals at the same positions, so andalusian in C
  // reads Cm as i and G as V.
  const std::vector<Case> cases = {
      {"andalusian", "C", {"Cm", "Bb", "Ab", "G"}, {"i", "VII", "VI", "V"}},
      {"andalusian", "F#", {"F#m", "E", "D", "C#"}, {"i", "VII", "VI", "V"}},
      {"miniv", "A", {"Bdim", "E", "Am"}, {"ii°", "V", "i"}},
      {"miniv", "C", {"Ddim", "G", "Cm"}, {"ii°", "V", "i"}},
      {"blues",
       "C",
       {"C7", "C7", "C7", "C7", "F7", "F7", "C7", "C7", "G7", "F7", "C7", "G7"},
       {"I7", "I7", "I7", "I7", "IV7", "IV7", "I7", "I7", "V7", "IV7", "I7", "V7"}},
      {"blues",
       "Bb",
       {"Bb7", "Bb7", "Bb7", "Bb7", "Eb7", "Eb7", "Bb7", "Bb7", "F7", "Eb7", "Bb7", "F7"},
       {"I7", "I7", "I7", "I7", "IV7", "IV7", "I7", "I7", "V7", "IV7", "I7", "V7"}},
      {"minpop", "A", {"Am", "F", "C", "G"}, {"i", "VI", "III", "VII"}},
      {"minrise", "D", {"Dm", "Bb", "C"}, {"i", "VI", "VII"}},
      // Spelled by the key's signature: Gb major has Cb, D minor Bb, and Gb minor spells as F# minor.
      {"axis", "Gb", {"Gb", "Db", "Ebm", "Cb"}, {"I", "V", "vi", "IV"}},
      {"minpop", "Gb", {"F#m", "D", "A", "E"}, {"i", "VI", "III", "VII"}},
      {"canon", "D", {"D", "A", "Bm", "F#m", "G", "D", "G", "A"}, {"I", "V", "vi", "iii", "IV", "I", "IV", "V"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.id) + " in " + c.tonic);
    const auto steps = strictly(c.id, c.tonic);
    EXPECT_EQ(names(steps), c.names);
    EXPECT_EQ(romans(steps), c.romans);
    // Strict steps carry no voicing of their own, even for seventh chords such as C7.
    for (const auto& step : steps) EXPECT_FALSE(step.voicingMIDIs);
  }
}

// Rebuilds each template's label from its split numerals, so that i, VII, VI and V must join to
// i–VII–VI–V, character for character.
TEST(StrictTemplates, TheNumeralsAreTheLabelsWords) {
  for (const ProgressionTemplate& entry : ProgressionLibrary::entries()) {
    SCOPED_TRACE(entry.id);
    const std::vector<std::string> numerals = ProgressionLibrary::labelledNumerals(entry);
    // One numeral per degree. This stands before the blues exception, so the blues is still held
    // to it.
    ASSERT_EQ(numerals.size(), entry.degrees.size());
    if (entry.id == "blues") continue; // "I7×4–IV–IV–..." names the seventh once, for every chord
    std::string label;
    for (const std::string& numeral : numerals) label += (label.empty() ? "" : enDash) + numeral;
    EXPECT_EQ(label, entry.roman);
  }
}

// Crosses each library template with a list of tonics that includes enharmonic pairs such as F#
// and Gb, and compares three realizations of the same degrees: strict, standard and the plain one
// from SuggestionEngine.
TEST(StrictTemplates, InEveryKeyTheRootsAreTheDegreesAndEachNumeralReadsBackFromItsChord) {
  for (const ProgressionTemplate& entry : ProgressionLibrary::entries()) {
    for (const char* tonic : {"C", "Db", "D", "Eb", "E", "F", "F#", "Gb", "G", "Ab", "A", "Bb", "B", "C#", "Cb"}) {
      SCOPED_TRACE(entry.id + " in " + tonic);
      // Here the key takes the template's own mode, unlike in strictly(), because SuggestionEngine
      // gets only degrees and a key and RomanNumeral::of reads each chord against that key.
      const KeyState key{tonic, entry.mode, false};
      const auto strict = ProgressionLibrary::realize(entry, key, TheoryRules::strict);
      const auto standard = ProgressionLibrary::realize(entry, key, TheoryRules::standard);
      const auto degrees = SuggestionEngine::realize(entry.degrees, key);
      // Names and numerals are compared rather than whole steps, as each step has a fresh id and
      // equality counts ids.
      EXPECT_EQ(names(standard), names(degrees));
      EXPECT_EQ(romans(standard), romans(degrees));
      // Must stop the test on a mismatch, because the loop indexes both lists by the strict one's
      // size.
      ASSERT_EQ(strict.size(), standard.size());
      for (std::size_t i = 0; i < strict.size(); ++i) {
        // Only the roots have to agree, since the chord types may differ: the blues in C starts on
        // C7 under the strict rules and on C as a plain triad.
        EXPECT_EQ(ChordEngine::parse(strict[i].name)->root, ChordEngine::parse(standard[i].name)->root);
        // The numeral is worked out again from the chord name alone and must equal the one stored
        // in the step, as I7 for C7 in C.
        EXPECT_EQ(RomanNumeral::of(strict[i].name, key), strict[i].roman);
      }
    }
  }
}

TEST(StrictTemplates, ATemplateThatIsNotTheLibrarysOwnNamesTheTriadsOfItsDegrees) {
  ProgressionTemplate changed = *ProgressionLibrary::find("andalusian");
  // Keeps the library's id but not its degrees, so a matching id alone must not bring back the
  // four chords of the label.
  changed.degrees = {0, 4};
  ProgressionTemplate unknown = changed;
  unknown.id = "mine";
  for (const ProgressionTemplate& entry : {changed, unknown}) {
    // The key says major, but minor chords are expected. Degree 4 gives Am with v, where the
    // andalusian label has a major V.
    const auto steps = ProgressionLibrary::realize(entry, {"D", KeyMode::major, true}, TheoryRules::strict);
    EXPECT_EQ(names(steps), (std::vector<std::string>{"Dm", "Am"})) << entry.id;
    EXPECT_EQ(romans(steps), (std::vector<std::string>{"i", "v"})) << entry.id;
  }
  ProgressionTemplate outside = unknown;
  // Degrees count from 0, so 7 is the first one past the seven of the scale.
  outside.degrees = {0, 7};
  // Both sets of rules must refuse it by throwing, even though the degree before it is valid.
  for (TheoryRules rules : {TheoryRules::standard, TheoryRules::strict})
    EXPECT_THROW(ProgressionLibrary::realize(outside, {"C", KeyMode::minor, false}, rules), std::out_of_range);
}

} // namespace zemtrio
