/*
 * Checks that an action tied to a weak_ptr runs with its owner while that exists and is skipped
 * afterwards, with a manual clock triggering the runs.
 */
#include "platform/runtime/Weakly.h"

#include "platform/runtime/ManualExecutor.h"

#include <gtest/gtest.h>

#include <memory>

namespace zemtrio {

namespace {

struct Owner {
  int calls = 0;
};

} // namespace

TEST(Weakly, CallsTheActionWithTheOwnerWhileItLives) {
  VirtualClock clock;
  ManualExecutor executor(clock);
  const auto owner = std::make_shared<Owner>();
  executor.postAfter(0.35, weakly(std::weak_ptr(owner), [](Owner& alive) { ++alive.calls; }));
  clock.advance(0.35);
  EXPECT_EQ(owner->calls, 1);
}

TEST(Weakly, DoesNothingOnceTheOwnerIsGone) {
  VirtualClock clock;
  ManualExecutor executor(clock);
  auto owner = std::make_shared<Owner>();
  const std::weak_ptr<Owner> watch = owner;
  bool ran = false;
  executor.postRepeating({.firstDelay = 0.1, .interval = 0.1}, weakly(watch, [&](Owner&) { ran = true; }));
  // Drops the only strong reference before the first run at 0.1, so the runs that advance(1)
  // covers find no owner.
  owner.reset();
  clock.advance(1);
  EXPECT_FALSE(ran);
  EXPECT_TRUE(watch.expired()); // the task did not keep it alive
}

} // namespace zemtrio
