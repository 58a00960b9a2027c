/*
 * Checks the conversions between seconds and host ticks, which are nanoseconds, and that the host
 * clock shares its time axis with std::chrono::steady_clock. Points in time are truncated and
 * durations rounded, and both limit values that do not fit.
 */
#include "platform/runtime/HostClock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>

namespace zemtrio {

TEST(HostClock, SecondsSurviveARoundTripToWithinOneTick) {
  // The last value is a year, 31'536'000 s, where neighbouring doubles are about 3.7e-9 apart; a
  // tolerance of 1e-9 demands the very same double there.
  for (double seconds : {0.0, 1e-9, 0.35, 1.5, 0.1 + 0.2, 12345.678901234, 86400.0 * 365}) {
    EXPECT_NEAR(HostClock::seconds(HostClock::hostTime(seconds)), seconds, 1e-9) << seconds;
  }
}

TEST(HostClock, TicksAreNanosecondsTruncatedTowardZero) {
  EXPECT_EQ(HostClock::hostTime(1.0), 1'000'000'000U);
  EXPECT_EQ(HostClock::hostTime(2.9e-9), 2U);
  EXPECT_DOUBLE_EQ(HostClock::seconds(1'500'000'000U), 1.5);
}

TEST(HostClock, SecondsOutsideTheTickRangeAreClamped) {
  constexpr double infinity = std::numeric_limits<double>::infinity();
  constexpr std::uint64_t largest = std::numeric_limits<std::uint64_t>::max();
  const struct {
    // Converting a negative, NaN or too large double to an unsigned integer is undefined in C++,
    // so the limits have to apply before the cast.
    double seconds;
    std::uint64_t ticks;
  } cases[] = {{-1.0, 0}, {-infinity, 0}, {std::nan(""), 0}, {1e20, largest}, {infinity, largest}};
  for (const auto& c : cases) EXPECT_EQ(HostClock::hostTime(c.seconds), c.ticks) << c.seconds;
}

TEST(HostClock, DurationsRoundToTheNearestTick) {
  const struct {
    double seconds;
    std::uint64_t ticks;
  } cases[] = {{0.3, 300'000'000}, {0.1 + 0.2, 300'000'000}, {4e-10, 0},         {6e-10, 1},
               {-1.0, 0},          {std::nan(""), 0},        {1e300, 1ULL << 62}};
  for (const auto& c : cases) EXPECT_EQ(HostClock::durationTicks(c.seconds), c.ticks) << c.seconds;
}

// The executors wait on steady_clock; both must read the same monotonic axis.
TEST(HostClock, NowIsTheMonotonicClockThatStdSteadyClockReads) {
  const HostClock clock;
  // The steady clock is read between two host clock readings and must lie between them, which
  // holds only if both count from the same origin. Equality is allowed, as readings may fall on
  // the same tick.
  const std::uint64_t before = clock.nowHostTime();
  const auto steady = std::chrono::steady_clock::now().time_since_epoch();
  const double seconds = clock.nowSeconds();
  const std::uint64_t after = clock.nowHostTime();
  EXPECT_LE(before, static_cast<std::uint64_t>(std::chrono::nanoseconds(steady).count()));
  EXPECT_LE(static_cast<std::uint64_t>(std::chrono::nanoseconds(steady).count()), after);
  EXPECT_LE(HostClock::seconds(before), seconds);
  EXPECT_LE(seconds, HostClock::seconds(after));
}

} // namespace zemtrio
