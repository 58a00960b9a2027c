/*
 * Checks the executor that runs tasks only while a virtual clock is advanced. Tasks posted to any
 * executor on the clock enter one time order, and advance works through it on the calling thread,
 * moving the time to each task as it goes. The tests record names or times as tasks run and
 * compare them with the expected sequence.
 */
#include "platform/runtime/ManualExecutor.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace zemtrio {

namespace {

struct ManualExecutorTest : testing::Test {
  VirtualClock clock;
  ManualExecutor executor{clock};
  std::vector<std::string> ran;

  // The task owns a copy of the name but refers to the fixture, so it must not run after the
  // fixture is gone.
  Executor::Task record(std::string name) {
    return [this, name] { ran.push_back(name); };
  }
};

} // namespace

TEST_F(ManualExecutorTest, NothingRunsUntilTheClockIsAdvanced) {
  executor.post(record("posted"));
  EXPECT_TRUE(ran.empty());
  clock.advance(0);
  EXPECT_EQ(ran, (std::vector<std::string>{"posted"}));
}

TEST_F(ManualExecutorTest, RunsInTimeOrderAndTiesInPostOrder) {
  const struct {
    const char* name;
    double delay;
  } posts[] = {{"c", 0.2}, {"a", 0}, {"d", 0.2}, {"b", 0.1}, {"e", 0.2}, {"late", 0.3}};
  for (const auto& post : posts) executor.postAfter(post.delay, record(post.name));
  // Reaches the three tasks at 0.2, which run in the order posted (c, d, e). The next advance ends
  // exactly at 0.3 and still runs the task due then.
  clock.advance(0.25);
  EXPECT_EQ(ran, (std::vector<std::string>{"a", "b", "c", "d", "e"}));
  clock.advance(0.05);
  EXPECT_EQ(ran.back(), "late");
}

TEST_F(ManualExecutorTest, TasksScheduledByRunningTasksRunWithinTheSameAdvance) {
  executor.postAfter(0.1, [&] {
    ran.push_back("first");
    // Due at 0.1 like "tie with first", but posted later and so run after it. The follow-up at 0.2
    // falls within the 0.3 advanced, the one at 0.6 does not.
    executor.post(record("posted by first"));
    executor.postAfter(0.1, record("0.1 after first"));
    executor.postAfter(0.5, record("beyond the span"));
  });
  executor.postAfter(0.1, record("tie with first"));
  clock.advance(0.3);
  EXPECT_EQ(ran, (std::vector<std::string>{"first", "tie with first", "posted by first", "0.1 after first"}));
}

TEST_F(ManualExecutorTest, CancelledTasksNeverRun) {
  const TaskHandle handle = executor.postAfter(0.35, record("cancelled"));
  executor.postAfter(0.35, record("kept"));
  clock.advance(0.2);
  handle.cancel();
  clock.advance(1);
  EXPECT_EQ(ran, (std::vector<std::string>{"kept"}));
  handle.cancel(); // after the fact: harmless
  // A handle that was never given a task can be cancelled too, without effect.
  TaskHandle().cancel();
}

TEST_F(ManualExecutorTest, RepeatingTimersFireOnTheirGridUntilCancelled) {
  std::vector<double> firings;
  const TaskHandle timer = executor.postRepeating({.firstDelay = 0.025, .interval = 0.025, .leeway = 0.002},
                                                  [&] { firings.push_back(clock.nowSeconds()); });
  clock.advance(0.1);
  // One advance covers all four firings, yet each reads its own due time from the clock and not
  // the end of the span. The leeway does not shift them, and the firing at the very end is
  // included.
  EXPECT_EQ(firings, (std::vector<double>{0.025, 0.05, 0.075, 0.1}));
  timer.cancel();
  clock.advance(1);
  EXPECT_EQ(firings.size(), 4U);
}

TEST_F(ManualExecutorTest, ARepeatingTimerCanStartAtOnceAndCancelItself) {
  int firings = 0;
  TaskHandle timer;
  timer = executor.postRepeating({.firstDelay = 0, .interval = 0.002}, [&] {
    if (++firings == 3) timer.cancel();
  });
  // Runs the firing due now and no more, since the next is due at 0.002. The third, at 0.004,
  // cancels the timer from inside its own task and must leave nothing queued.
  clock.advance(0);
  EXPECT_EQ(firings, 1);
  clock.advance(1);
  EXPECT_EQ(firings, 3);
  EXPECT_EQ(clock.pendingCount(), 0U);
}

// With an interval of zero the next firing would be due at the same instant for ever, and advance
// could not get past it.
TEST_F(ManualExecutorTest, ARepeatingTimerNeedsAPositiveInterval) {
  EXPECT_THROW(executor.postRepeating({.firstDelay = 0, .interval = 0}, [] {}), std::invalid_argument);
  EXPECT_THROW(executor.postRepeating({.firstDelay = 0, .interval = -1}, [] {}), std::invalid_argument);
}

TEST_F(ManualExecutorTest, ExecutorsOnOneClockShareOneTimeOrder) {
  ManualExecutor queue(clock);
  executor.postAfter(0.2, record("main 0.2"));
  queue.postAfter(0.1, record("queue 0.1"));
  queue.postAfter(0.2, record("queue 0.2"));
  executor.postAfter(0.05, record("main 0.05"));
  clock.advance(1);
  // At 0.2 the tie between the two executors is settled by posting order, as it is within one.
  EXPECT_EQ(ran, (std::vector<std::string>{"main 0.05", "queue 0.1", "main 0.2", "queue 0.2"}));
}

TEST_F(ManualExecutorTest, ADestroyedExecutorsTasksAreDropped) {
  {
    // Destroyed before the clock moves, so not even the timer due at once gets to fire, and the
    // repeating one is not queued again.
    ManualExecutor gone(clock);
    gone.postAfter(0.1, record("gone"));
    gone.postRepeating({.firstDelay = 0, .interval = 0.1}, record("gone timer"));
  }
  executor.postAfter(0.1, record("kept"));
  clock.advance(1);
  EXPECT_EQ(ran, (std::vector<std::string>{"kept"}));
}

// A background completion posted from another thread waits for the test thread's next advance.
TEST_F(ManualExecutorTest, TasksPostedFromOtherThreadsRunOnTheAdvancingThread) {
  std::thread::id ranOn;
  // Joining first ensures that the post has happened and that reading ranOn does not race. A
  // default thread id, which stands for no thread, shows that the task has not run.
  std::thread([&] { executor.post([&] { ranOn = std::this_thread::get_id(); }); }).join();
  EXPECT_EQ(ranOn, std::thread::id());
  clock.advance(0);
  EXPECT_EQ(ranOn, std::this_thread::get_id());
}

} // namespace zemtrio
