#pragma once

#include "loops/TimedMIDIEvent.h"

namespace zemtrio {

// A loop event placed on the playback run's time line: pass index × loop duration + the event's time.
struct ScheduledLoopEvent {
  double absoluteTime = 0;
  TimedMIDIEvent event;

  bool operator==(const ScheduledLoopEvent&) const = default;
};

} // namespace zemtrio
