/*
 * Checks a fixed-capacity queue from both ends: order and emptiness on one thread, refusal and
 * free space when full, then a transfer between two threads. push and pop report failure through
 * their return value, so the threaded test retries on both sides.
 */
#include "platform/runtime/SpscQueue.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <thread>

namespace zemtrio {

TEST(SpscQueue, ValuesComeOutInOrderUntilEmpty) {
  SpscQueue<int, 4> queue;
  for (int value : {1, 2, 3}) EXPECT_TRUE(queue.push(value));
  int out = 0;
  for (int expected : {1, 2, 3}) {
    ASSERT_TRUE(queue.pop(out));
    EXPECT_EQ(out, expected);
  }
  EXPECT_FALSE(queue.pop(out));
}

TEST(SpscQueue, AFullQueueRefusesAndTellsItsFreeSpace) {
  SpscQueue<int, 4> queue;
  EXPECT_EQ(queue.freeSpace(), 4U);
  for (int value = 0; value < 4; ++value) EXPECT_TRUE(queue.push(value));
  EXPECT_EQ(queue.freeSpace(), 0U);
  // The refused 99 must leave the contents alone: after 0 is popped, the loop below finds 1, 2, 3,
  // 4.
  EXPECT_FALSE(queue.push(99));
  int out = 0;
  ASSERT_TRUE(queue.pop(out));
  EXPECT_EQ(queue.freeSpace(), 1U);
  EXPECT_TRUE(queue.push(4));
  for (int expected : {1, 2, 3, 4}) {
    ASSERT_TRUE(queue.pop(out));
    EXPECT_EQ(out, expected);
  }
}

TEST(SpscQueue, CarriesEveryValueBetweenTwoThreadsInOrder) {
  constexpr std::uint64_t count = 200'000;
  SpscQueue<std::uint64_t, 64> queue;
  // A joining thread that stops when asked, so that a failed assertion returns cleanly.
  std::jthread producer([&](const std::stop_token& stop) {
    for (std::uint64_t value = 0; value < count && !stop.stop_requested();)
      if (queue.push(value)) ++value;
  });
  std::uint64_t expected = 0;
  while (expected < count) {
    std::uint64_t value = 0;
    // Empty only means that the producer is behind, so the consumer tries again.
    if (!queue.pop(value)) continue;
    ASSERT_EQ(value, expected);
    ++expected;
  }
}

} // namespace zemtrio
