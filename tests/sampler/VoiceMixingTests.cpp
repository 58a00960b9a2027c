/*
 * Checks the loops that add scaled sample frames to output buffers, both straight and resampled,
 * from float and from 16-bit sources. Resampled output is compared with a plain interpolation
 * within a small tolerance, while two paths that must agree with each other are compared for exact
 * equality. Many outputs start from a value other than zero, so a loop that overwrites instead of
 * adding is caught.
 */
#include "sampler/VoiceMixing.h"

#include "platform/audio/PCM16.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace zemtrio {

namespace {

// The interpolation straight from its definition, in double.
double interpolated(const std::vector<float>& s, double p) {
  // p must be at least 0 and below s.size(), since s[i] is read without a check. In the last frame
  // i2 falls back to i: with 5000 frames, p = 4999.5 gives 4999 for both, and the last value is
  // held.
  const auto i = static_cast<std::size_t>(p);
  const std::size_t i2 = std::min(i + 1, s.size() - 1);
  return s[i] + (s[i2] - s[i]) * (p - static_cast<double>(i));
}

// Fills the samples with a sine of about 17 frames per period, so neighbouring frames differ and a
// wrong index or fraction shows in the result.
std::vector<float> ramp(std::size_t frames, float scale) {
  std::vector<float> samples(frames);
  for (std::size_t i = 0; i < frames; ++i) samples[i] = scale * std::sin(0.37F * static_cast<float>(i));
  return samples;
}

} // namespace

// Rates far below and above 1, and runs that reach the very last sample frame, where the clamp applies; both
// widths (the machine's, and four frames at a time as machines without AVX2 run it).
TEST(VoiceMixing, ResampledFramesAreTheLinearInterpolationAtRateTimesFrame) {
  const std::vector<float> left = ramp(5000, 0.5F);
  const std::vector<float> right = ramp(5000, -0.25F);
  // first counts output frames, so the source position is rate times that: 0.5 from 9000 over 999
  // frames ends at 9998 * 0.5 = 4999, the last of the 5000 source frames. The counts 999, 983, 511
  // and 297 are multiples of neither four nor eight, so frames left over after the last full group
  // are covered too. The final case asks for no frames at all.
  const struct {
    double rate;
    std::int64_t first;
    std::size_t count;
  } cases[] = {{1.0594630943592953, 0, 512},
               {0.001, 17, 300},
               {0.5, 9000, 999},
               {2.5198, 1000, 983},
               {7.9, 0, 632},
               {1.0001, 4488, 511},
               {0.9438743126816935, 5000, 297},
               {3, 1, 0}};
  for (const auto addResampled : {VoiceMixing::addResampled, VoiceMixing::addResampledFourWide})
    for (const auto& example : cases) {
      std::vector<float> outLeft(example.count, 0.25F), outRight(example.count, 0.0F), levels(example.count);
      // The level changes from frame to frame, so a level applied to the wrong frame shows up.
      for (std::size_t t = 0; t < example.count; ++t) levels[t] = 0.5F + 0.001F * static_cast<float>(t % 300);
      const float* sources[] = {left.data(), right.data()};
      float* outputs[] = {outLeft.data(), outRight.data()};
      addResampled(std::span(sources), std::span(outputs), left.size(), example.rate, example.first, levels.data(),
                   example.count);
      for (std::size_t t = 0; t < example.count; ++t) {
        const double p = example.rate * static_cast<double>(example.first + std::int64_t(t));
        // Guards the table of cases: a position at or past 5000 would make interpolated read
        // outside its vector.
        ASSERT_LT(p, 5000.0);
        ASSERT_NEAR(outLeft[t], 0.25 + levels[t] * interpolated(left, p), 1e-6) << example.rate << ", frame " << t;
        ASSERT_NEAR(outRight[t], levels[t] * interpolated(right, p), 1e-6) << example.rate << ", frame " << t;
      }
    }
}

// A render is the same file on every machine: the eight-wide loop rounds as the four-wide one does.
TEST(VoiceMixing, BothWidthsGiveTheSameBits) {
  const std::vector<float> left = ramp(3000, 0.7F), right = ramp(3000, -0.3F);
  // 1001 is one more than a multiple of both four and eight, so each width also has a single frame
  // left over. At rate 2.9 the last position is 1003 * 2.9 = 2908.7, still within the 3000 source
  // frames.
  const std::vector<float> levels(1001, 0.8F);
  const float* sources[] = {left.data(), right.data()};
  for (const double rate : {1.0594630943592953, 0.8908987181403393, 2.9}) {
    std::vector<std::vector<float>> results;
    for (const auto addResampled : {VoiceMixing::addResampled, VoiceMixing::addResampledFourWide}) {
      std::vector<float> outLeft(1001, 0.1F), outRight(1001, 0.2F);
      float* outputs[] = {outLeft.data(), outRight.data()};
      addResampled(std::span(sources), std::span(outputs), left.size(), rate, 3, levels.data(), 1001);
      // Both channels are joined so that one comparison per rate covers them.
      outLeft.insert(outLeft.end(), outRight.begin(), outRight.end());
      results.push_back(outLeft);
    }
    EXPECT_EQ(results[0], results[1]) << rate;
  }
}

TEST(VoiceMixing, StraightFramesAreTheSampleItself) {
  const std::vector<float> mono = ramp(100, 1);
  std::vector<float> first(37, 1.0F), second(37, 0.0F), levels(37, 0.5F);
  const float* sources[] = {mono.data(), mono.data()};
  float* outputs[] = {first.data(), second.data()};
  // Starting at 63, the 37 frames end exactly at the end of the 100-frame sample.
  VoiceMixing::addStraight(sources, outputs, 63, levels.data(), 37);
  for (std::size_t t = 0; t < 37; ++t) {
    // Exact equality is fair here because halving a float of this size loses nothing, which leaves
    // only the addition to round.
    EXPECT_EQ(first[t], 1.0F + 0.5F * mono[63 + t]);
    EXPECT_EQ(second[t], 0.5F * mono[63 + t]);
  }
}

// 16-bit samples are read as the floats they stand for: straight and resampled (to the last frame), they mix to the
// same bits as those floats.
TEST(VoiceMixing, SixteenBitSamplesMixExactlyAsTheFloatsTheyStandFor) {
  std::vector<std::int16_t> left(3001), right(3001);
  for (std::size_t i = 0; i < left.size(); ++i) {
    left[i] = PCM16::quantized(0.9F * std::sin(0.37F * static_cast<float>(i)));
    right[i] = PCM16::quantized(-std::sin(0.11F * static_cast<float>(i)));
  }
  // Both ends of the 16-bit range are put in by hand, so the test does not depend on the sines
  // reaching them.
  left[5] = -32768;
  right[6] = 32767;
  const auto floats = [](const std::vector<std::int16_t>& samples) {
    std::vector<float> values;
    for (const std::int16_t sample : samples) values.push_back(PCM16::value(sample));
    return values;
  };
  const std::vector<float> leftFloats = floats(left), rightFloats = floats(right);
  const std::int16_t* sixteen[] = {left.data(), right.data()};
  const float* asFloats[] = {leftFloats.data(), rightFloats.data()};
  std::vector<float> levels(1001);
  for (std::size_t t = 0; t < levels.size(); ++t) levels[t] = 0.3F + 0.0007F * static_cast<float>(t);
  // Taking the sources as auto lets the same calls run on 16-bit and float pointers. At rate 1 an
  // output frame and a source frame have the same number, so first can serve as the straight
  // loop's source offset.
  const auto mixed = [&](const auto& sources, double rate, std::int64_t first, std::size_t count) {
    std::vector<float> outLeft(count, 0.1F), outRight(count, -0.2F);
    float* outputs[] = {outLeft.data(), outRight.data()};
    if (rate == 1.0)
      VoiceMixing::addStraight(std::span(sources), std::span(outputs), static_cast<std::size_t>(first), levels.data(),
                               count);
    else
      VoiceMixing::addResampled(std::span(sources), std::span(outputs), left.size(), rate, first, levels.data(), count);
    outLeft.insert(outLeft.end(), outRight.begin(), outRight.end());
    return outLeft;
  };
  // The straight run from 2000 ends on frame 3000, the last of the 3001.
  const struct {
    double rate;
    std::int64_t first;
    std::size_t count;
  } cases[] = {{1.0, 0, 1001}, {1.0, 2000, 1001}, {1.0594630943592953, 3, 1001}, {0.5, 4000, 1001}, {2.9, 0, 1001}};
  for (const auto& example : cases)
    EXPECT_EQ(mixed(sixteen, example.rate, example.first, example.count),
              mixed(asFloats, example.rate, example.first, example.count))
        << example.rate << " from " << example.first;
}

} // namespace zemtrio
