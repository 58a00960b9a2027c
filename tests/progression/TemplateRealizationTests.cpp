/*
 * Tests the two stages from scale degrees to notes. SuggestionEngine::realize turns zero-based
 * degrees and a key into named steps with numerals and no voicing, and ChordEngine::midiVoicing
 * turns a step into sorted MIDI notes, from the step's own voicing if that has usable notes and
 * otherwise from its name.
 */
#include "StepTexts.h"

#include "progression/ProgressionLibrary.h"
#include "progression/StepVoicing.h"
#include "progression/TemplateRealization.h"

#include "theory/ChordEngine.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>

namespace zemtrio {

namespace {

using StepTexts::names;
using StepTexts::romans;

} // namespace

TEST(Realize, Table) {
  struct Case {
    std::vector<int> degrees;
    const char* tonic;
    KeyMode mode;
    bool locked;
    std::vector<std::string> names;
    std::vector<std::string> romans;
  };
  // Degree 0 is the tonic, so 1, 4, 0 in C major gives Dm, G, C. Minor keys use the natural minor
  // scale: degree 4 in A is Em with v, not E with V. No degrees give no steps.
  const std::vector<Case> cases = {
      {{1, 4, 0}, "C", KeyMode::major, false, {"Dm", "G", "C"}, {"ii", "V", "I"}},
      {{1, 4, 0}, "A", KeyMode::minor, false, {"Bdim", "Em", "Am"}, {"ii°", "v", "i"}},
      {{0, 4, 5, 3}, "G", KeyMode::major, false, {"G", "D", "Em", "C"}, {"I", "V", "vi", "IV"}},
      {{0, 1, 2, 3, 4, 5, 6},
       "C",
       KeyMode::major,
       false,
       {"C", "Dm", "Em", "F", "G", "Am", "Bdim"},
       {"I", "ii", "iii", "IV", "V", "vi", "vii°"}},
      {{0, 1, 2, 3, 4, 5, 6},
       "A",
       KeyMode::minor,
       true,
       {"Am", "Bdim", "C", "Dm", "Em", "F", "G"},
       {"i", "ii°", "III", "iv", "v", "VI", "VII"}},
      {{3}, "F", KeyMode::major, false, {"Bb"}, {"IV"}},
      {{5}, "D", KeyMode::minor, false, {"A#"}, {"VI"}}, // the tonic text "D" spells with sharps
      {{0, 4}, "Eb", KeyMode::major, false, {"Eb", "Bb"}, {"I", "V"}},
      {{}, "C", KeyMode::major, false, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.tonic) + " " + std::string(toString(c.mode)));
    const auto steps = SuggestionEngine::realize(c.degrees, KeyState{c.tonic, c.mode, c.locked});
    EXPECT_EQ(names(steps), c.names);
    EXPECT_EQ(romans(steps), c.romans);
    for (const auto& step : steps) EXPECT_FALSE(step.voicingMIDIs.has_value());
  }
}

// Repeats one degree within a call and across two calls, so the chords are all alike and only the
// ids can tell the steps apart.
TEST(Realize, EveryStepGetsAFreshId) {
  const auto first = SuggestionEngine::realize({0, 0, 0, 0}, KeyState{});
  const auto second = SuggestionEngine::realize({0, 0, 0, 0}, KeyState{});
  std::set<std::string> ids;
  for (const auto& step : first) ids.insert(step.id.text());
  for (const auto& step : second) ids.insert(step.id.text());
  // Four steps from each call make eight; a repeated id would shrink the set.
  EXPECT_EQ(ids.size(), 8u);
  EXPECT_NE(first, second);
}

TEST(Realize, DegreesOutsideTheScaleArePreconditionViolations) {
  EXPECT_THROW(SuggestionEngine::realize({7}, KeyState{}), std::out_of_range);
  // A valid first degree does not excuse a bad one after it.
  EXPECT_THROW(SuggestionEngine::realize({0, -1}, KeyState{}), std::out_of_range);
}

TEST(Realize, TheBluesTemplateYieldsTriadsNotSeventhChords) {
  const auto* blues = ProgressionLibrary::find("blues");
  // Passes only the template's degrees and mode, and degrees alone cannot express a seventh.
  const auto steps = SuggestionEngine::realize(blues->degrees, KeyState{"C", blues->mode, false});
  EXPECT_EQ(names(steps), (std::vector<std::string>{"C", "C", "C", "C", "F", "F", "C", "C", "G", "F", "C", "G"}));
}

TEST(StepVoicing, Table) {
  struct Case {
    const char* what;
    const char* name;
    std::optional<std::vector<int>> voicing;
    std::vector<int> expected;
  };
  const std::vector<int> fromName = ChordEngine::midiVoicing("C", 4);
  // Guards the fallback rows below: were this empty, they would pass on a step that yields no
  // notes at all.
  ASSERT_FALSE(fromName.empty());
  // A voicing counts only if at least one note lies within 0 to 127. From 130, 64, 60 the first is
  // dropped and the rest sorted to 60, 64; from -5, 200 nothing is left, so the name decides, as
  // it does for an empty or absent voicing.
  const Case cases[] = {
      {"own voicing, out-of-range entries dropped, sorted", "C", std::vector<int>{130, 64, 60}, {60, 64}},
      {"own voicing kept as given", "G", std::vector<int>{67, 59, 62, 55}, {55, 59, 62, 67}},
      {"0 and 127 are in range", "C", std::vector<int>{127, 0, -1, 128}, {0, 127}},
      {"all out of range: from the name", "C", std::vector<int>{-5, 200}, fromName},
      {"empty: from the name", "C", std::vector<int>{}, fromName},
      {"absent: from the name", "C", std::nullopt, fromName},
      {"unreadable name without voicing", "Hxyz", std::nullopt, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProgressionStep step;
    step.name = c.name;
    step.voicingMIDIs = c.voicing;
    // The 4 must match the one used for fromName, or the fallback rows would compare different
    // voicings.
    EXPECT_EQ(ChordEngine::midiVoicing(step, 4), c.expected);
  }
  ProgressionStep am;
  am.name = "Am";
  // A second value, 3, shows that the argument is passed on when the notes come from the name.
  EXPECT_EQ(ChordEngine::midiVoicing(am, 3), ChordEngine::midiVoicing("Am", 3));
}

} // namespace zemtrio
