#pragma once

#include "platform/runtime/SpscQueue.h"

#include <cstddef>

namespace zemtrio {

class InputTapRecorder;
class PlayerRenderer;
struct ScheduledBuffer;

// Something the audio thread is done with and hands back, so that it is destroyed (and its completion called)
// off the audio thread. Exactly one of the pointers is set.
struct RetiredObject {
  ScheduledBuffer* buffer = nullptr;
  PlayerRenderer* player = nullptr;
  InputTapRecorder* tap = nullptr;
};

// At most this many objects are on the audio side at once, so that handing them back never fails.
inline constexpr std::size_t maxObjectsInFlight = 4096;
using RetiredQueue = SpscQueue<RetiredObject, maxObjectsInFlight>;

} // namespace zemtrio
