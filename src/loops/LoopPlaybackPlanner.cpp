#include "loops/LoopPlaybackPlanner.h"

#include "loops/SimultaneousOrder.h"

#include <algorithm>
#include <cmath>

namespace zemtrio {

namespace LoopPlaybackPlanner {

namespace {

constexpr double sameTime = 0.000001;

// Within one moment (times at most a microsecond apart): note-offs first, then by id. Byte order of the
// identifiers is the order of their upper-case hexadecimal texts.
bool comesFirstAtOneMoment(const ScheduledLoopEvent& x, const ScheduledLoopEvent& y) {
  const bool xIsOff = x.event.kind() == MIDIMessageKind::noteOff;
  const bool yIsOff = y.event.kind() == MIDIMessageKind::noteOff;
  if (xIsOff != yIsOff) return xIsOff;
  return x.event.id < y.event.id;
}

bool anythingAudible(const std::vector<LoopLayer>& layers) {
  return std::any_of(layers.begin(), layers.end(),
                     [](const LoopLayer& layer) { return !layer.muted && !layer.events.empty(); });
}

} // namespace

std::vector<ScheduledLoopEvent> events(const std::vector<LoopLayer>& layers, double loopDuration, double after,
                                       double through) {
  std::vector<ScheduledLoopEvent> result;
  if (!(loopDuration > 0) || after > through || !anythingAudible(layers)) return result;
  const double firstPass = std::max(std::floor(after / loopDuration), 0.0);
  const double lastPass = std::max(std::floor(through / loopDuration), firstPass);
  // Past 2^53 passes the pass index no longer counts exactly; no playback run comes near it.
  if (!(lastPass < 9007199254740992.0)) return result;
  for (double pass = firstPass; pass <= lastPass; ++pass) {
    const double passStart = loopDuration * pass;
    for (const LoopLayer& layer : layers) {
      if (layer.muted) continue;
      for (const TimedMIDIEvent& event : layer.events) {
        const double time = passStart + event.time;
        if (after < time && time <= through) result.push_back({time, event});
      }
    }
  }
  sortBySimultaneity(
      result, [](const ScheduledLoopEvent& scheduled) { return scheduled.absoluteTime; },
      [](double earlier, double later) { return later - earlier <= sameTime; }, comesFirstAtOneMoment);
  return result;
}

} // namespace LoopPlaybackPlanner

} // namespace zemtrio
