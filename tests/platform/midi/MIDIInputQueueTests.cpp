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

} // namespace zemtrio
