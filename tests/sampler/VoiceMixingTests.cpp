#include "sampler/VoiceMixing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace zemtrio {

namespace {

// The interpolation straight from its definition, in double.
double interpolated(const std::vector<float>& s, double p) {
  const auto i = static_cast<std::size_t>(p);
  const std::size_t i2 = std::min(i + 1, s.size() - 1);
  return s[i] + (s[i2] - s[i]) * (p - static_cast<double>(i));
}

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
      for (std::size_t t = 0; t < example.count; ++t) levels[t] = 0.5F + 0.001F * static_cast<float>(t % 300);
      const float* sources[] = {left.data(), right.data()};
      float* outputs[] = {outLeft.data(), outRight.data()};
      addResampled(std::span(sources), std::span(outputs), left.size(), example.rate, example.first, levels.data(),
                   example.count);
      for (std::size_t t = 0; t < example.count; ++t) {
        const double p = example.rate * static_cast<double>(example.first + std::int64_t(t));
        ASSERT_LT(p, 5000.0);
        ASSERT_NEAR(outLeft[t], 0.25 + levels[t] * interpolated(left, p), 1e-6) << example.rate << ", frame " << t;
        ASSERT_NEAR(outRight[t], levels[t] * interpolated(right, p), 1e-6) << example.rate << ", frame " << t;
      }
    }
}

// A render is the same file on every machine: the eight-wide loop rounds as the four-wide one does.
TEST(VoiceMixing, BothWidthsGiveTheSameBits) {
  const std::vector<float> left = ramp(3000, 0.7F), right = ramp(3000, -0.3F);
  const std::vector<float> levels(1001, 0.8F);
  const float* sources[] = {left.data(), right.data()};
  for (const double rate : {1.0594630943592953, 0.8908987181403393, 2.9}) {
    std::vector<std::vector<float>> results;
    for (const auto addResampled : {VoiceMixing::addResampled, VoiceMixing::addResampledFourWide}) {
      std::vector<float> outLeft(1001, 0.1F), outRight(1001, 0.2F);
      float* outputs[] = {outLeft.data(), outRight.data()};
      addResampled(std::span(sources), std::span(outputs), left.size(), rate, 3, levels.data(), 1001);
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
  VoiceMixing::addStraight(sources, outputs, 63, levels.data(), 37);
  for (std::size_t t = 0; t < 37; ++t) {
    EXPECT_EQ(first[t], 1.0F + 0.5F * mono[63 + t]);
    EXPECT_EQ(second[t], 0.5F * mono[63 + t]);
  }
}

} // namespace zemtrio
