#include "platform/runtime/MainLoop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zemtrio {

// These run on real time, but only wait for tasks a few milliseconds ahead; what they check is order.

TEST(MainLoop, RunsTasksInDueOrderUntilQuit) {
  MainLoop loop;
  std::vector<std::string> ran;
  loop.postAfter(0.003, [&] {
    ran.push_back("after 3 ms");
    loop.quit();
  });
  loop.postAfter(0.001, [&] { ran.push_back("after 1 ms"); });
  loop.post([&] { ran.push_back("first"); });
  loop.post([&] { ran.push_back("second"); });
  loop.run();
  EXPECT_EQ(ran, (std::vector<std::string>{"first", "second", "after 1 ms", "after 3 ms"}));
}

TEST(MainLoop, CancelledTasksNeverRun) {
  MainLoop loop;
  bool ran = false;
  loop.postAfter(0.001, [&] { ran = true; }).cancel();
  // Quits 1 ms after the cancelled task was due, so that task would have run by now had it still
  // been queued.
  loop.postAfter(0.002, [&] { loop.quit(); });
  loop.run();
  EXPECT_FALSE(ran);
}

// A loop driven by another event loop sleeps until its next task: cancelled ones do not count, so that a timer
// stopped while nothing else is due wakes nothing.
TEST(MainLoop, TheNextDueTaskLeavesOutCancelledOnes) {
  MainLoop loop;
  const TaskHandle timer = loop.postRepeating({.firstDelay = 0.5, .interval = 0.5}, [] {});
  const TaskHandle soon = loop.postAfter(1, [] {});
  loop.postAfter(100, [] {});
  timer.cancel();
  soon.cancel();
  const std::optional<std::chrono::nanoseconds> next = loop.runDue();
  ASSERT_TRUE(next);
  EXPECT_GT(*next, std::chrono::seconds(99));
  MainLoop idle;
  idle.postAfter(1, [] {}).cancel();
  EXPECT_FALSE(idle.runDue());
}

TEST(MainLoop, RepeatingTimersFireUntilCancelled) {
  MainLoop loop;
  int firings = 0;
  // Declared ahead of the assignment so that the task can refer to it; it is set before run starts
  // and so before the first firing.
  TaskHandle timer;
  timer = loop.postRepeating({.firstDelay = 0, .interval = 0.001, .leeway = 0.001}, [&] {
    if (++firings == 3) {
      timer.cancel();
      // Keeps the loop going for three more intervals, in which a timer still active would raise
      // the count above 3.
      loop.postAfter(0.003, [&] { loop.quit(); });
    }
  });
  loop.run();
  EXPECT_EQ(firings, 3);
}

TEST(MainLoop, QuitBeforeRunEndsItAtOnceAndKeepsTheTasks) {
  MainLoop loop;
  bool ran = false;
  loop.post([&] { ran = true; });
  // The request is remembered until run, which then returns without running even the task that is
  // already due.
  loop.quit();
  loop.run();
  EXPECT_FALSE(ran);
}

} // namespace zemtrio
