#include "loops/AudioAlignment.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace zemtrio {

namespace {

// Silence of `length` samples with `value` over [from, from + count).
std::vector<float> withRun(std::size_t length, std::size_t from, std::size_t count, float value) {
  std::vector<float> samples(length, 0.0F);
  for (std::size_t i = from; i < from + count && i < length; ++i) samples[i] = (i % 2 == 0) ? value : -value;
  return samples;
}

} // namespace

TEST(AudioAlignmentTest, TheFirstRunOfOneAndAHalfMillisecondsNearTheExpectedFrameIsTheStart) {
  // 48 kHz, the expected frame so early that no noise comes before the search: the threshold is 0.006.
  std::vector<float> samples = withRun(48'000, 1000 + 1440, 72, 0.01F);
  for (std::size_t i = 1000 + 200; i < 1000 + 250; ++i) samples[i] = 0.5F; // a click of 50 samples: too short
  EXPECT_EQ(AudioAlignment::transientFrame(samples, 1000, 48'000), 1000 + 1440);
}

TEST(AudioAlignmentTest, TheRunLengthFollowsTheRate) {
  struct Case {
    double rate;
    std::size_t run;
  };
  for (const Case& rate : {Case{44'100, 66}, Case{48'000, 72}, Case{2'000, 4}}) {
    SCOPED_TRACE(rate.rate);
    EXPECT_EQ(AudioAlignment::transientFrame(withRun(20'000, 30, rate.run, 0.1F), 0, rate.rate), 30);
    EXPECT_EQ(AudioAlignment::transientFrame(withRun(20'000, 30, rate.run - 1, 0.1F), 0, rate.rate), 0)
        << "one sample short: the expected frame";
  }
}

TEST(AudioAlignmentTest, TheThresholdRisesWithTheNoiseBeforeTheSearch) {
  // Noise of RMS 0.01 for the 120 ms before the search: the threshold is 0.05.
  const std::int64_t expected = 48'000;
  std::vector<float> samples = withRun(96'000, 48'000 - 1920 - 5760, 5760, 0.01F);
  for (std::size_t i = 48'100; i < 48'300; ++i) samples[i] = 0.03F;
  for (std::size_t i = 49'000; i < 49'100; ++i) samples[i] = -0.06F;
  EXPECT_EQ(AudioAlignment::transientFrame(samples, expected, 48'000), 49'000);
}

TEST(AudioAlignmentTest, WithoutAnAttackTheExpectedFrameStaysInsideTheSamples) {
  EXPECT_EQ(AudioAlignment::transientFrame({}, 500, 48'000), 500);
  EXPECT_EQ(AudioAlignment::transientFrame({}, -5, 48'000), 0);
  const std::vector<float> silence(1000, 0.0F);
  EXPECT_EQ(AudioAlignment::transientFrame(silence, 400, 48'000), 400);
  EXPECT_EQ(AudioAlignment::transientFrame(silence, 5000, 48'000), 999);
  EXPECT_EQ(AudioAlignment::transientFrame(silence, -100, 48'000), 0);
  // An attack beyond 250 ms after the expected frame is not the pass's start.
  EXPECT_EQ(AudioAlignment::transientFrame(withRun(48'000, 100 + 12'100, 200, 0.5F), 100, 48'000), 100);
}

} // namespace zemtrio
