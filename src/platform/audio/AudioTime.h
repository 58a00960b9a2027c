#pragma once

#include <cstdint>

namespace zemtrio {

// A moment on a node's or a player's timeline: a host time, a sample time at a sample rate, or both.
// Each part is meaningful only when its valid flag is set.
struct AudioTime {
  std::uint64_t hostTime = 0;
  bool hostTimeValid = false;
  std::int64_t sampleTime = 0;
  double sampleRate = 0;
  bool sampleTimeValid = false;

  static AudioTime atHostTime(std::uint64_t hostTime) noexcept { return {hostTime, true, 0, 0, false}; }

  bool operator==(const AudioTime&) const = default;
};

} // namespace zemtrio
