/*
 * Checks how VoiceLeading::voice puts pitch classes into a register. Each goes to the octave
 * nearest a centre, the lower one on a tie (6 around 60 gives 54, not 66), and the notes come back
 * in ascending order with duplicates kept.
 */
#include "theory/VoiceLeading.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace zemtrio {

TEST(VoiceLeading, PlacesEachToneNearTheCentre) {
  struct Case {
    std::vector<int> pitchClasses;
    std::optional<std::vector<int>> after;
    std::vector<int> expected;
  };
  // The centres noted below fit 24 + 0.6 times the previous note: 50 gives 54, 20 gives 36.
  const Case cases[] = {
      {{0, 4, 7}, std::nullopt, {55, 60, 64}},
      {{9, 0, 4}, std::nullopt, {57, 60, 64}},
      {{0, 4, 7}, std::vector<int>{72}, {64, 67, 72}},
      {{0, 4, 7}, std::vector<int>{67, 72, 77}, {64, 67, 72}},
      {{6}, std::nullopt, {54}},
      {{6}, std::vector<int>{}, {54}},
      {{}, std::nullopt, {}},
      {{0, 0}, std::nullopt, {60, 60}},
      {{0, 4, 7}, std::vector<int>{20}, {36, 40, 43}},  // centre 36: the lowest register bounds it
      {{0, 4, 7}, std::vector<int>{127}, {84, 88, 91}}, // centre 100.2: the highest register bounds it
      {{11}, std::vector<int>{60}, {59}},               // centre 60
      {{5}, std::vector<int>{50}, {53}},                // centre 54: 53 is 1 away
  };
  for (std::size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(VoiceLeading::voice(cases[i].pitchClasses, cases[i].after), cases[i].expected) << "case " << i;
}

// 36 to 95 is five whole octaves, so each pitch class has five places even when the centre lies
// outside.
TEST(VoiceLeading, RegisterIsBounded) {
  for (int pitchClass = 0; pitchClass < 12; ++pitchClass)
    for (int previous : {0, 30, 60, 90, 127}) {
      const auto notes = VoiceLeading::voice({pitchClass}, std::vector<int>{previous});
      ASSERT_EQ(notes.size(), 1u);
      EXPECT_GE(notes[0], 36);
      EXPECT_LE(notes[0], 95);
      EXPECT_EQ(notes[0] % 12, pitchClass);
    }
}

} // namespace zemtrio
