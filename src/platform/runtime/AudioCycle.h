#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace zemtrio {

// One period of the backend's real-time callback: which frames it renders and when they sound on the host
// clock. Everything here is noexcept and allocation-free, for the audio thread.
struct AudioCycle {
  std::size_t frames = 0;
  // The output's frame counter at the first frame.
  std::int64_t sampleTime = 0;
  // Host time of the first frame.
  std::uint64_t hostTime = 0;
  // Host ticks from one frame to the next, as the backend measures its clock.
  double ticksPerFrame = 0;

  // The frame offset nearest to a host time: negative before the cycle, `frames` or more after it.
  std::int64_t offsetOf(std::uint64_t time) const noexcept {
    const double ticks =
        time >= hostTime ? static_cast<double>(time - hostTime) : -static_cast<double>(hostTime - time);
    return std::llround(ticks / ticksPerFrame);
  }

  // Host time of the frame at `offset`.
  std::uint64_t hostTimeAt(std::size_t offset) const noexcept {
    return hostTime + static_cast<std::uint64_t>(std::llround(static_cast<double>(offset) * ticksPerFrame));
  }
};

} // namespace zemtrio
