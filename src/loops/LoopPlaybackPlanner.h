#pragma once

#include "loops/LoopLayer.h"
#include "loops/ScheduledLoopEvent.h"

#include <vector>

namespace zemtrio {

// Which loop events sound in a window of elapsed playback time, across as many passes as it spans.
namespace LoopPlaybackPlanner {

// The window is (after, through]: consecutive windows never repeat nor miss an event. Muted layers are left
// out. Sorted by time; at the same time note-offs first, then by the events' id texts.
std::vector<ScheduledLoopEvent> events(const std::vector<LoopLayer>& layers, double loopDuration, double after,
                                       double through);

} // namespace LoopPlaybackPlanner

} // namespace zemtrio
