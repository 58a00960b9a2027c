#pragma once

#include <jack/types.h>

#include <atomic>
#include <cstdint>

namespace zemtrio {

// JACK's microsecond clock on our host axis (CLOCK_MONOTONIC nanoseconds). The two run apart: jackd 1.9.21 on
// Linux reads CLOCK_MONOTONIC_RAW, which NTP does not slew (here some 245 ms away from CLOCK_MONOTONIC and
// drifting), and other builds and clock sources differ again. So the offset between them is measured, and
// measured again now and then off the audio thread.
class JackClock {
public:
  // Any thread but the audio thread; needs an open client (JACK reads its clock only then).
  void measure() noexcept;

  // Audio thread and any other.
  std::uint64_t hostTime(jack_time_t microseconds) const noexcept {
    return static_cast<std::uint64_t>(static_cast<std::int64_t>(microseconds * 1000U) + offset_.load());
  }
  // The other way, to the nearest microsecond.
  jack_time_t microseconds(std::uint64_t hostTime) const noexcept {
    return static_cast<jack_time_t>((static_cast<std::int64_t>(hostTime) - offset_.load() + 500) / 1000);
  }

private:
  std::atomic<std::int64_t> offset_{0}; // host ticks minus JACK's time in nanoseconds
};

} // namespace zemtrio
