/*
 * Checks a fixed-capacity audio buffer and the conversion of its float samples to 16 bits. The
 * buffer tests fix the storage contract: a new buffer has length zero, its channel views cover the
 * current frame length, and float and 16-bit storage exclude each other. The conversion tests
 * settle the rounding of single samples first, then use that single-sample function as the
 * reference for whole buffers.
 */
#include "platform/audio/PCMBuffer.h"

#include "platform/audio/PCM16.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

namespace zemtrio {

TEST(PCMBuffer, StartsEmptyAndSilentWithItsCapacity) {
  PCMBuffer buffer({48000, 2}, 100);
  EXPECT_EQ(buffer.format(), (AudioFormat{48000, 2}));
  EXPECT_EQ(buffer.frameCapacity(), 100U);
  EXPECT_EQ(buffer.frameLength(), 0U);
  EXPECT_TRUE(buffer.channel(0).empty());
  // The views follow the frame length, so without this call the silence check below would pass on
  // empty ranges.
  buffer.setFrameLength(100);
  for (std::size_t c = 0; c < 2; ++c)
    EXPECT_TRUE(std::all_of(buffer.channel(c).begin(), buffer.channel(c).end(), [](float s) { return s == 0; }));
}

TEST(PCMBuffer, ChannelsAreSeparateRunsOfTheFrameLength) {
  PCMBuffer buffer({44100, 2}, 10);
  buffer.setFrameLength(4);
  std::fill(buffer.channel(0).begin(), buffer.channel(0).end(), 1.0F);
  EXPECT_EQ(buffer.channel(0).size(), 4U);
  EXPECT_EQ(buffer.channel(1)[0], 0.0F);
  // Channels lie a capacity apart, not a length apart: with 4 of 10 frames in use, channel 1 still
  // starts 10 samples after channel 0.
  EXPECT_EQ(buffer.channel(1).data() - buffer.channel(0).data(), 10);
}

TEST(PCMBuffer, FrameLengthStopsAtTheCapacity) {
  PCMBuffer buffer({44100, 1}, 10);
  buffer.setFrameLength(11);
  EXPECT_EQ(buffer.frameLength(), 10U);
}

TEST(PCMBuffer, ASixteenBitBufferHoldsOnlyIntegerChannels) {
  PCMBuffer buffer({48000, 2}, 10, PCMBuffer::Storage::int16);
  buffer.setFrameLength(3);
  EXPECT_EQ(buffer.storage(), PCMBuffer::Storage::int16);
  EXPECT_TRUE(buffer.channel(0).empty());
  // Asserted first, because all_of also holds for an empty view.
  ASSERT_EQ(buffer.channel16(1).size(), 3U);
  EXPECT_EQ(buffer.channel16(1).data() - buffer.channel16(0).data(), 10);
  EXPECT_TRUE(
      std::all_of(buffer.channel16(1).begin(), buffer.channel16(1).end(), [](std::int16_t s) { return s == 0; }));
  EXPECT_TRUE(PCMBuffer({48000, 2}, 10).channel16(0).empty());
}

TEST(PCM16, QuantizesToTheNearestStepAndClipsWithoutWrapping) {
  // A power of two, so the multiples of it in the table are not blurred by float rounding. Full
  // scale up is 32768 steps, one more than an int16_t holds, hence 32767. The half steps give 1
  // and -1, which rounding halves to even would turn into 0.
  constexpr float step = 1.0F / 32768.0F;
  const struct {
    const char* name;
    float sample;
    std::int16_t expected;
  } cases[] = {
      {"silence", 0.0F, 0},
      {"negative zero", -0.0F, 0},
      {"full scale down", -1.0F, -32768},
      {"full scale up, the largest step", 1.0F, 32767},
      {"the largest step", 32767 * step, 32767},
      {"one step", step, 1},
      {"below half a step", 0.49F * step, 0},
      {"half a step, away from zero", 0.5F * step, 1},
      {"half a step down, away from zero", -0.5F * step, -1},
      {"above half a step", 1.51F * step, 2},
      {"between steps, below", -2.4F * step, -2},
      {"over full scale", 1.5F, 32767},
      {"under full scale", -7.0F, -32768},
      {"infinity", std::numeric_limits<float>::infinity(), 32767},
      {"minus infinity", -std::numeric_limits<float>::infinity(), -32768},
      {"no number", std::numeric_limits<float>::quiet_NaN(), 0},
  };
  for (const auto& c : cases) EXPECT_EQ(PCM16::quantized(c.sample), c.expected) << c.name;
  for (const std::int16_t q :
       {std::int16_t{-32768}, std::int16_t{-1}, std::int16_t{0}, std::int16_t{12345}, std::int16_t{32767}})
    EXPECT_EQ(PCM16::quantized(PCM16::value(q)), q) << "a step stays that step: " << q;
  EXPECT_EQ(PCM16::value(-32768), -1.0F);
}

// Odd lengths (no frame is left over or added) and every channel, from floats and from 16 bits.
TEST(PCM16, ABufferIsQuantizedFrameForFrameWithoutSpareCapacity) {
  for (const std::size_t frames : {std::size_t{0}, std::size_t{1}, std::size_t{7}, std::size_t{1001}}) {
    // The five spare frames tell length from capacity: the converted buffer must be sized by the
    // frames in use.
    PCMBuffer floats({44100, 3}, frames + 5);
    floats.setFrameLength(frames);
    // The channels start at -1, 0 and 1 and climb 0.37 of a step per frame. In channel 1, frame 1
    // rounds to 0 and frame 2, at 0.74, to 1; channel 2 starts at full scale and stays clipped.
    for (std::size_t c = 0; c < 3; ++c)
      for (std::size_t i = 0; i < frames; ++i)
        floats.channel(c)[i] = static_cast<float>(c) - 1.0F + static_cast<float>(i) * 0.37F / 32768.0F;
    const PCMBuffer sixteen = PCM16::quantized(floats);
    ASSERT_EQ(sixteen.storage(), PCMBuffer::Storage::int16);
    EXPECT_EQ(sixteen.format(), floats.format());
    EXPECT_EQ(sixteen.frameLength(), frames);
    EXPECT_EQ(sixteen.frameCapacity(), frames);
    for (std::size_t c = 0; c < 3; ++c) {
      std::vector<std::int16_t> expected;
      for (const float sample : floats.channel(c)) expected.push_back(PCM16::quantized(sample));
      EXPECT_EQ(std::vector<std::int16_t>(sixteen.channel16(c).begin(), sixteen.channel16(c).end()), expected)
          << frames << " frames, channel " << c;
    }
    // Quantizing a buffer that already holds 16 bits must keep its samples; the four-iterator
    // std::equal also fails on differing lengths.
    const PCMBuffer again = PCM16::quantized(sixteen);
    for (std::size_t c = 0; c < 3; ++c)
      EXPECT_TRUE(std::equal(again.channel16(c).begin(), again.channel16(c).end(), sixteen.channel16(c).begin(),
                             sixteen.channel16(c).end()));
  }
}

} // namespace zemtrio
