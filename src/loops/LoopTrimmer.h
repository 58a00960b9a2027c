#pragma once

#include "loops/TimedMIDIEvent.h"

#include <vector>

namespace zemtrio {

// How long a freshly recorded base loop is: the silence after the last note or pedal activity is cut,
// unless something was still held at the stop.
namespace LoopTrimmer {

// Seconds, at least 0.01. Events may come in any order.
double trailingSilenceTrimmedDuration(const std::vector<TimedMIDIEvent>& events, double stopTime, bool hasOpenState);

} // namespace LoopTrimmer

} // namespace zemtrio
