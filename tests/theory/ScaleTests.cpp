/*
 * Checks that scale degrees, counted from 0, give the right offsets, wrapped pitch classes and
 * triad qualities in major and natural minor.
 */
#include "theory/Scale.h"

#include <gtest/gtest.h>

namespace zemtrio {

TEST(Scale, Offsets) {
  EXPECT_EQ(Scale::offsets(KeyMode::major), (std::array<int, 7>{0, 2, 4, 5, 7, 9, 11}));
  EXPECT_EQ(Scale::offsets(KeyMode::minor), (std::array<int, 7>{0, 2, 3, 5, 7, 8, 10}));
}

TEST(Scale, PitchClasses) {
  EXPECT_EQ(Scale::pitchClasses(0, KeyMode::major), (std::array<int, 7>{0, 2, 4, 5, 7, 9, 11}));
  // The order starts at the tonic and is not sorted: 9 + 3 wraps to 0.
  EXPECT_EQ(Scale::pitchClasses(9, KeyMode::minor), (std::array<int, 7>{9, 11, 0, 2, 4, 5, 7}));
  EXPECT_EQ(Scale::pitchClasses(10, KeyMode::major), (std::array<int, 7>{10, 0, 2, 3, 5, 7, 9}));
  EXPECT_EQ(Scale::pitchClasses(-3, KeyMode::minor), Scale::pitchClasses(9, KeyMode::minor));
}

TEST(Scale, TriadQualities) {
  using Q = Scale::TriadQuality;
  const Q major[] = {Q::major, Q::minor, Q::minor, Q::major, Q::major, Q::minor, Q::diminished};
  // Degree 1 stacks offsets 2, 5 and 8, two gaps of three semitones, hence diminished.
  const Q minor[] = {Q::minor, Q::diminished, Q::major, Q::minor, Q::minor, Q::major, Q::major};
  for (int degree = 0; degree < 7; ++degree) {
    EXPECT_EQ(Scale::triadQuality(KeyMode::major, degree), major[degree]) << degree;
    EXPECT_EQ(Scale::triadQuality(KeyMode::minor, degree), minor[degree]) << degree;
  }
}

} // namespace zemtrio
