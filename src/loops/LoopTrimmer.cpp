/*
 * Picks a take's length in one pass over its events, keeping the latest time that counts as
 * activity, so the list needs no sorting.
 */
#include "loops/LoopTrimmer.h"

#include "midi/MIDIController.h"
#include "midi/MIDIStatus.h"

#include <algorithm>
#include <optional>

namespace zemtrio {

namespace LoopTrimmer {

namespace {

constexpr double shortestLoop = 0.01;

// Note-ons and note-offs of any velocity, and the sustain pedal.
bool marksActivity(const TimedMIDIEvent& event) {
  return MIDIStatus::isNote(event.status) ||
         (MIDIStatus::type(event.status) == MIDIStatus::controlChange && event.data1 == MIDIController::sustainPedal);
}

} // namespace

double trailingSilenceTrimmedDuration(const std::vector<TimedMIDIEvent>& events, double stopTime, bool hasOpenState) {
  std::optional<double> last;
  for (const TimedMIDIEvent& event : events)
    if (marksActivity(event)) last = last ? std::max(*last, event.time) : event.time;
  double result = stopTime;
  // With the last activity at 3.2 s and the stop at 5 s this gives 3.2, or 5 with open state.
  if (last) result = hasOpenState ? std::max(stopTime, *last) : *last;
  return std::max(result, shortestLoop);
}

} // namespace LoopTrimmer

} // namespace zemtrio
