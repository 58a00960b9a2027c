#pragma once

#include "platform/runtime/Clock.h"

#include <cstdint>

namespace zemtrio {

// The real host clock: CLOCK_MONOTONIC, one tick per nanosecond (timebase 1/1). MIDI time stamps, the audio
// backend and every Clock reading share this axis. Conversions are pure and callable from any thread,
// the audio thread included.
class HostClock final : public Clock {
public:
  std::uint64_t nowHostTime() const noexcept override;

  // Seconds to ticks, truncated toward zero. Negative and NaN give 0, too large values the largest tick.
  static std::uint64_t hostTime(double seconds) noexcept;
  static double seconds(std::uint64_t hostTime) noexcept;
  // A span of seconds as ticks, rounded to the nearest so that timers land on the intended tick. Negative and
  // NaN give 0; at most 2^62 ticks (146 years), so that adding it to a time never overflows.
  static std::uint64_t durationTicks(double seconds) noexcept;
};

} // namespace zemtrio
