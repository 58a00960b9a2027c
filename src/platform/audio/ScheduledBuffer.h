#pragma once

#include "platform/audio/PCMBuffer.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace zemtrio {

// One buffer in a player's queue. Made and destroyed off the audio thread; while queued, the audio thread
// owns it and moves its read position.
struct ScheduledBuffer {
  std::shared_ptr<const PCMBuffer> buffer;
  // When its first frame sounds; 0 = right after the buffer before it (or at once).
  std::uint64_t hostTime = 0;
  // Drops everything queued before it.
  bool interrupts = false;
  // Called on the graph's executor once the buffer has played or been dropped.
  std::function<void()> completion;

  // Audio thread only.
  bool started = false;
  double cursor = 0; // read position in the buffer's frames
  ScheduledBuffer* next = nullptr;
};

} // namespace zemtrio
