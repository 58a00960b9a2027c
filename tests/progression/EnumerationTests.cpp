/*
 * Pins the spelling of enumeration values, which have to survive a trip through text. A shared
 * template walks an array of cases beside a table of expected strings, converting in both
 * directions and comparing display labels where the type has them. It then tries texts that must
 * be refused. The tables follow the order of the arrays, so reordering an array fails here as much
 * as renaming a value does.
 */
#include "progression/Difficulty.h"
#include "progression/Instrument.h"
#include "progression/PianoPlayStyle.h"
#include "progression/ProgressionPlaybackNotePlan.h"
#include "progression/SoloLoop.h"
#include "progression/UkuleleStyle.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zemtrio {

namespace {

struct Expected {
  const char* raw;
  const char* label;
};

// The function pointer parameter fixes the exact signature of the parser, so the template also
// requires it to take a string_view and return an optional.
template <typename Enum, std::size_t N>
void expectCases(const std::array<Enum, N>& all, std::optional<Enum> (*fromString)(std::string_view),
                 const std::vector<Expected>& expected, bool hasLabels = true) {
  // An ASSERT, since the loop indexes `expected` by the array's size: a shorter table would be
  // read past its end.
  ASSERT_EQ(all.size(), expected.size());
  for (std::size_t i = 0; i < N; ++i) {
    SCOPED_TRACE(expected[i].raw);
    EXPECT_EQ(toString(all[i]), expected[i].raw);
    EXPECT_EQ(fromString(expected[i].raw), all[i]);
    // Decided at compile time, so an enum without a label() overload still compiles; hasLabels
    // then decides at run time.
    if constexpr (requires { label(all[i]); }) {
      if (hasLabels) {
        EXPECT_EQ(label(all[i]), expected[i].label);
      }
    }
  }
  EXPECT_FALSE(fromString("").has_value());
  EXPECT_FALSE(fromString("unknown").has_value());
  // Raw values are exact: no other case or spacing.
  std::string upper = expected[0].raw;
  // Works on an ASCII lower-case first letter, which the first raw value of each table has:
  // "block" becomes "Block" and must be refused.
  upper[0] = static_cast<char>(upper[0] - 'a' + 'A');
  EXPECT_FALSE(fromString(upper).has_value());
  EXPECT_FALSE(fromString(std::string(expected[0].raw) + " ").has_value());
}

} // namespace

TEST(Enumerations, PianoPlayStyle) {
  expectCases(allPianoPlayStyles, &pianoPlayStyleFromString,
              {{"block", "Block"},
               {"arpeggio", "Arpeggio"},
               {"leftHand", "Left hand"},
               {"bass", "Bass + chord"},
               {"blockArpeggio", "Block + arpeggio"},
               {"blockArpeggioTwo", "Block + pattern 2"},
               {"blockArpeggioThree", "Block + pattern 3"}});
}

TEST(Enumerations, UkuleleStyle) {
  expectCases(
      allUkuleleStyles, &ukuleleStyleFromString,
      {{"strum", "Strum (down)"}, {"island", "Island strum (D-DU-UDU)"}, {"fingerpick", "Fingerpick (p-i-m-a)"}});
}

TEST(Enumerations, Difficulty) {
  expectCases(allDifficulties, &difficultyFromString,
              {{"beginner", "Beginner"}, {"intermediate", "Intermediate"}, {"advanced", "Advanced"}});
}

TEST(Enumerations, SoloLoop) {
  expectCases(allSoloLoops, &soloLoopFromString,
              {{"once", "1\u00d7"}, {"twice", "2\u00d7"}, {"fourTimes", "4\u00d7"}, {"infinite", "\u221e"}});
}

TEST(Enumerations, Instrument) {
  // With hasLabels false the empty labels are placeholders that are not compared.
  expectCases(allInstruments, &instrumentFromString, {{"piano", ""}, {"ukulele", ""}}, false);
}

TEST(Enumerations, NoteLayer) {
  using Layer = ProgressionPlaybackNotePlan::Layer;
  EXPECT_EQ(toString(Layer::accompaniment), "accompaniment");
  EXPECT_EQ(toString(Layer::melody), "melody");
  EXPECT_EQ(noteLayerFromString("melody"), Layer::melody);
  EXPECT_EQ(noteLayerFromString("accompaniment"), Layer::accompaniment);
  EXPECT_FALSE(noteLayerFromString("Melody").has_value());
}

} // namespace zemtrio
