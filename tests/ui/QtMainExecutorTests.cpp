#include "ui/QtMainExecutor.h"

#include <QCoreApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zemtrio {

namespace {

// The executor's wake-up timer: running or not, and in how many milliseconds.
const QTimer& wakeTimer(const QtMainExecutor& executor) { return *executor.findChild<QTimer*>(); }

} // namespace

// Qt's event loop handles the queued wake-ups at once (processEvents); nothing here waits for a timer to fire.
TEST(QtMainExecutor, ItsTimerRunsOnlyForTheNextTaskDue) {
  QtMainExecutor executor;
  std::vector<std::string> ran;
  EXPECT_FALSE(wakeTimer(executor).isActive());

  executor.post([&] { ran.push_back("now"); });
  QCoreApplication::processEvents();
  EXPECT_EQ(ran, (std::vector<std::string>{"now"}));
  EXPECT_FALSE(wakeTimer(executor).isActive()) << "nothing is due";

  const TaskHandle later = executor.postAfter(60, [&] { ran.push_back("in a minute"); });
  executor.postAfter(600, [&] { ran.push_back("in ten minutes"); });
  QCoreApplication::processEvents();
  ASSERT_TRUE(wakeTimer(executor).isActive());
  EXPECT_TRUE(wakeTimer(executor).isSingleShot());
  EXPECT_GT(wakeTimer(executor).remainingTime(), 59'000);
  EXPECT_LE(wakeTimer(executor).remainingTime(), 60'000);

  // A cancelled task wakes nothing: the timer waits for the task in ten minutes.
  later.cancel();
  executor.post([] {});
  QCoreApplication::processEvents();
  ASSERT_TRUE(wakeTimer(executor).isActive());
  EXPECT_GT(wakeTimer(executor).remainingTime(), 590'000);

  const TaskHandle timer = executor.postRepeating({.firstDelay = 30, .interval = 30}, [] {});
  QCoreApplication::processEvents();
  EXPECT_LE(wakeTimer(executor).remainingTime(), 30'000);
  timer.cancel();
  executor.post([] {});
  QCoreApplication::processEvents();
  EXPECT_GT(wakeTimer(executor).remainingTime(), 590'000) << "a stopped timer no longer counts";
  EXPECT_EQ(ran, (std::vector<std::string>{"now"}));
}

} // namespace zemtrio
