#pragma once

#include "loops/TimedMIDIEvent.h"

#include <vector>

namespace zemtrio {

// Pulls note starts toward a rhythmic grid and moves each note's end by the same amount, so that
// note lengths survive; every other message keeps its time.
namespace Quantizer {

// division: grid points per quarter note (the looper uses 4). strength 0...1 (above 1 counts as 1);
// a strength that is not positive, a duration that is not positive or a division below 1 changes nothing.
// Returns the same events with new times, re-ordered by time.
std::vector<TimedMIDIEvent> quantize(const std::vector<TimedMIDIEvent>& events, double bpm, double duration,
                                     double strength, int division);

} // namespace Quantizer

} // namespace zemtrio
