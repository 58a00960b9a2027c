/*
 * Checks that a value of several fields stored by one thread is read whole by another. The fields
 * of each stored value depend on one another, so a mix of two stores would show.
 */
#include "platform/runtime/SeqLock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>

namespace zemtrio {

namespace {

struct Pair {
  std::int64_t a = 0;
  std::int64_t b = 0;
  bool flag = false;
};

} // namespace

TEST(SeqLock, ReadsWhatWasStored) {
  SeqLock<Pair> lock;
  EXPECT_EQ(lock.load().a, 0);
  lock.store({7, -7, true});
  const Pair read = lock.load();
  EXPECT_EQ(read.a, 7);
  EXPECT_EQ(read.b, -7);
  EXPECT_TRUE(read.flag);
}

TEST(SeqLock, AReaderNeverSeesAHalfWrittenValue) {
  SeqLock<Pair> lock;
  std::atomic<bool> done{false};
  // A joining thread, so that a failed assertion returns cleanly.
  std::jthread writer([&] {
    // Consecutive values differ in all three fields: {5, -5, true} is followed by {6, -6, false}.
    // The initial value of zeros and false obeys the same rule, so reads before the first store
    // pass as well.
    for (std::int64_t i = 1; i <= 200'000; ++i) lock.store({i, -i, (i & 1) != 0});
    done = true;
  });
  while (!done) {
    const Pair read = lock.load();
    ASSERT_EQ(read.a, -read.b);
    ASSERT_EQ(read.flag, (read.a & 1) != 0);
  }
}

} // namespace zemtrio
