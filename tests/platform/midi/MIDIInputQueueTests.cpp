#include "platform/midi/MIDIInputQueue.h"

#include <gtest/gtest.h>

namespace zemtrio {

TEST(MIDIInputQueue, WordsWithEqualTimeStampsShareAPacket) {
  MIDIInputQueue queue;
  EXPECT_TRUE(queue.take().packets.empty());
  queue.push(100, 0x20903C64);
  queue.push(100, 0x20904064);
  queue.push(250, 0x20803C00);
  queue.push(100, 0x10F80000);
  const MIDIEventList expected{{{100, {0x20903C64, 0x20904064}}, {250, {0x20803C00}}, {100, {0x10F80000}}}};
  EXPECT_EQ(queue.take(), expected);
  EXPECT_TRUE(queue.take().packets.empty());
}

// A flood (continuous pressure, clock) while the receive thread lags: the audio thread never waits, what does not
// fit is counted, and what was queued arrives whole.
TEST(MIDIInputQueue, AFloodBeyondItsCapacityIsDroppedAndCounted) {
  MIDIInputQueue queue;
  std::size_t accepted = 0;
  for (std::uint32_t i = 0; i < 10'000; ++i) accepted += queue.push(i, 0x10F80000) ? 1u : 0u;
  EXPECT_EQ(queue.dropped(), 10'000 - accepted);
  EXPECT_GT(queue.dropped(), 0u);
  const MIDIEventList taken = queue.take();
  ASSERT_EQ(taken.packets.size(), accepted);
  EXPECT_EQ(taken.packets.front().timeStamp, 0u);
  EXPECT_EQ(taken.packets.back().timeStamp, accepted - 1);
  EXPECT_TRUE(queue.push(20'000, 0x20903C64));
  EXPECT_EQ(queue.take().packets.size(), 1u);
}

} // namespace zemtrio
