/*
 * Pins down how PCMBuffer separates its fixed capacity from its adjustable frame length, and how
 * its channels lie in memory.
 */
#include "platform/audio/PCMBuffer.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace zemtrio {

TEST(PCMBuffer, StartsEmptyAndSilentWithItsCapacity) {
  PCMBuffer buffer({48000, 2}, 100);
  EXPECT_EQ(buffer.format(), (AudioFormat{48000, 2}));
  EXPECT_EQ(buffer.frameCapacity(), 100U);
  EXPECT_EQ(buffer.frameLength(), 0U);
  EXPECT_TRUE(buffer.channel(0).empty());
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
  // Channels start a full capacity of 10 frames apart, not the 4 in use.
  EXPECT_EQ(buffer.channel(1).data() - buffer.channel(0).data(), 10);
}

TEST(PCMBuffer, FrameLengthStopsAtTheCapacity) {
  PCMBuffer buffer({44100, 1}, 10);
  // A length beyond the capacity is cut to it without an exception, so callers must check
  // `frameLength`.
  buffer.setFrameLength(11);
  EXPECT_EQ(buffer.frameLength(), 10U);
}

} // namespace zemtrio
