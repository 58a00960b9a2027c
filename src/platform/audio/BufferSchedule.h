#pragma once

#include <cstdint>

namespace zemtrio {

// When a player plays a scheduled buffer.
struct BufferSchedule {
  std::uint64_t atHostTime = 0; // 0 = right after what is queued
  bool interrupts = false;      // drop what is queued and playing first
};

} // namespace zemtrio
