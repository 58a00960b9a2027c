/*
 * Reads the monotonic clock and converts between seconds and ticks, limiting the range before a
 * double is cast to an integer, since that cast is undefined for NaN and values that do not fit.
 */
#include "platform/runtime/HostClock.h"

#include <cmath>
#include <ctime>
#include <limits>

namespace zemtrio {

namespace {

constexpr double ticksPerSecond = 1e9;

} // namespace

std::uint64_t HostClock::nowHostTime() const noexcept {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::uint64_t>(now.tv_sec) * 1'000'000'000U + static_cast<std::uint64_t>(now.tv_nsec);
}

std::uint64_t HostClock::hostTime(double seconds) noexcept {
  const double ticks = seconds * ticksPerSecond;
  // Negated so that NaN, which fails every such comparison, also ends here.
  if (!(ticks > 0)) return 0;
  // 2^64 is exactly representable; anything at or above it does not fit.
  constexpr double limit = 18446744073709551616.0;
  if (ticks >= limit) return std::numeric_limits<std::uint64_t>::max();
  return static_cast<std::uint64_t>(ticks);
}

std::uint64_t HostClock::durationTicks(double seconds) noexcept {
  const double ticks = std::round(seconds * ticksPerSecond);
  if (!(ticks > 0)) return 0;
  // Fits a signed 64-bit count too, which the main loop's conversion relies on.
  constexpr double limit = 4611686018427387904.0; // 2^62
  return ticks >= limit ? static_cast<std::uint64_t>(limit) : static_cast<std::uint64_t>(ticks);
}

// Exact up to 2^53 ticks, about 104 days; beyond that single ticks are rounded away.
double HostClock::seconds(std::uint64_t hostTime) noexcept { return static_cast<double>(hostTime) / ticksPerSecond; }

} // namespace zemtrio
