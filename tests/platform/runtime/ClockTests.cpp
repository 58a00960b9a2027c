/*
 * Reads a virtual clock through the Clock interface and checks that seconds and nanosecond ticks
 * agree.
 */
#include "platform/runtime/Clock.h"

#include "platform/runtime/VirtualClock.h"

#include <gtest/gtest.h>

namespace zemtrio {

TEST(Clock, NowSecondsIsNowHostTimeInSeconds) {
  const VirtualClock clock(2.5);
  const Clock& any = clock;
  EXPECT_EQ(any.nowHostTime(), 2'500'000'000U);
  EXPECT_DOUBLE_EQ(any.nowSeconds(), 2.5);
}

} // namespace zemtrio
