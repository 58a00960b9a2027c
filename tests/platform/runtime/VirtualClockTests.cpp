/*
 * Drives a clock that moves only by advance(), together with the executor built on it. Tasks
 * posted to the executor wait in the clock and run inside advance(), so the tests can check
 * results straight after that call.
 */
#include "platform/runtime/VirtualClock.h"

#include "platform/runtime/ManualExecutor.h"

#include <gtest/gtest.h>

#include <vector>

namespace zemtrio {

TEST(VirtualClock, StandsStillUntilAdvanced) {
  VirtualClock clock(10);
  EXPECT_DOUBLE_EQ(clock.nowSeconds(), 10);
  clock.advance(0.25);
  EXPECT_DOUBLE_EQ(clock.nowSeconds(), 10.25);
  clock.advance(-1);
  EXPECT_DOUBLE_EQ(clock.nowSeconds(), 10.25);
}

TEST(VirtualClock, EachTaskRunsAtItsOwnDueTime) {
  VirtualClock clock;
  ManualExecutor executor(clock);
  std::vector<double> seen;
  // Posted out of order but recorded as 0.1, 0.35, 3.0: within the single advance(5) a task reads
  // its own due time from the clock, not 5.
  for (double delay : {0.35, 0.1, 3.0}) executor.postAfter(delay, [&] { seen.push_back(clock.nowSeconds()); });
  clock.advance(5);
  EXPECT_EQ(seen, (std::vector<double>{0.1, 0.35, 3.0}));
  EXPECT_DOUBLE_EQ(clock.nowSeconds(), 5);
}

// Decimal steps that do not add up exactly in floating point still reach the tick they name.
TEST(VirtualClock, SmallStepsReachTheDueTick) {
  VirtualClock clock;
  ManualExecutor executor(clock);
  bool ran = false;
  executor.postAfter(0.3, [&] { ran = true; });
  for (int i = 0; i < 3; ++i) clock.advance(0.1);
  EXPECT_TRUE(ran);
}

TEST(VirtualClock, CountsWaitingTasksButNotCancelledOnes) {
  VirtualClock clock;
  ManualExecutor executor(clock);
  executor.post([] {});
  const TaskHandle delayed = executor.postAfter(1, [] {});
  executor.postRepeating({.firstDelay = 0, .interval = 0.5}, [] {});
  EXPECT_EQ(clock.pendingCount(), 3U);
  delayed.cancel();
  EXPECT_EQ(clock.pendingCount(), 2U);
  // A zero advance still runs what is due now: the posted task is used up, while the timer waits
  // again.
  clock.advance(0);
  EXPECT_EQ(clock.pendingCount(), 1U); // the timer goes on
}

} // namespace zemtrio
