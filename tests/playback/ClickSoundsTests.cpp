/*
 * Checks the generated metronome sounds against their formula: a sine times an exponential decay
 * times a level, with the length following the sample rate.
 */
#include "playback/ClickSounds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace zemtrio {
namespace {

TEST(ClickSounds, AreDecayingSinesOfTheirLengthOnEveryChannel) {
  const ClickSounds sounds = ClickSounds::make({48'000, 2});
  EXPECT_EQ(sounds.click->frameLength(), 1680U);  // 35 ms
  EXPECT_EQ(sounds.accent->frameLength(), 2640U); // 55 ms
  // One frame well inside the sound is enough to tell frequency, decay and level apart from wrong
  // ones; frame 0 would be zero for any sine.
  const double t = 10.0 / 48'000;
  EXPECT_FLOAT_EQ(sounds.click->channel(0)[10],
                  static_cast<float>(std::sin(2 * std::numbers::pi * 1260 * t) * std::exp(-105 * t) * 0.22));
  EXPECT_FLOAT_EQ(sounds.accent->channel(1)[10],
                  static_cast<float>(std::sin(2 * std::numbers::pi * 1760 * t) * std::exp(-75 * t) * 0.34));
  for (std::size_t frame = 0; frame < sounds.click->frameLength(); ++frame)
    ASSERT_EQ(sounds.click->channel(0)[frame], sounds.click->channel(1)[frame]);
}

TEST(ClickSounds, FollowTheOutputRate) {
  // 35 ms at 44.1 kHz is 1543.5 frames, and the fraction is dropped.
  EXPECT_EQ(ClickSounds::make({44'100, 1}).click->frameLength(), 1543U);
}

} // namespace
} // namespace zemtrio
