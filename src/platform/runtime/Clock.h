#pragma once

#include <cstdint>

namespace zemtrio {

// "Now" on the host clock. The program reads it through HostClock; tests pass a VirtualClock instead.
class Clock {
public:
  virtual ~Clock() = default;

  // Host ticks: nanoseconds on the monotonic clock. Any thread.
  virtual std::uint64_t nowHostTime() const noexcept = 0;
  // The same instant in seconds. Any thread.
  double nowSeconds() const noexcept;
};

} // namespace zemtrio
