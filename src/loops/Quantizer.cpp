#include "loops/Quantizer.h"

#include "loops/SimultaneousOrder.h"
#include "midi/MIDIStatus.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <deque>
#include <numeric>
#include <unordered_map>
#include <utility>

namespace zemtrio {

namespace Quantizer {

namespace {

constexpr double slowestGridTempo = 20;
constexpr double shortestNote = 0.001;
constexpr double sameTime = 0.000001;

// Channel and note number: what pairs a note-off with its note-on.
std::uint16_t noteIdentity(const TimedMIDIEvent& event) {
  return static_cast<std::uint16_t>((MIDIStatus::channel(event.status) << 8) | event.data1);
}

std::vector<std::size_t> positionsByTime(const std::vector<TimedMIDIEvent>& events) {
  std::vector<std::size_t> order(events.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return events[a].time < events[b].time; });
  return order;
}

// In time order; events less than a microsecond apart are one moment, note-offs first, otherwise in list order.
std::vector<TimedMIDIEvent> inPlayingOrder(const std::vector<TimedMIDIEvent>& events) {
  std::vector<std::size_t> order(events.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  auto rank = [&](std::size_t position) {
    return std::pair(events[position].kind() != MIDIMessageKind::noteOff, position);
  };
  sortBySimultaneity(
      order, [&](std::size_t position) { return events[position].time; },
      [](double earlier, double later) { return later - earlier < sameTime; },
      [&](std::size_t a, std::size_t b) { return rank(a) < rank(b); });
  std::vector<TimedMIDIEvent> sorted;
  sorted.reserve(events.size());
  for (std::size_t position : order) sorted.push_back(events[position]);
  return sorted;
}

} // namespace

std::vector<TimedMIDIEvent> quantize(const std::vector<TimedMIDIEvent>& events, double bpm, double duration,
                                     double strength, int division) {
  // The negated comparisons also send NaN to the unchanged answer.
  if (!(strength > 0) || !(duration > 0) || division < 1) return events;
  strength = std::min(strength, 1.0);
  const double tempo = bpm >= slowestGridTempo ? bpm : slowestGridTempo;
  const double grid = 60 / tempo / division;

  std::vector<TimedMIDIEvent> result = events;
  std::unordered_map<std::uint16_t, std::deque<std::size_t>> openNotes;
  for (std::size_t position : positionsByTime(events)) {
    const TimedMIDIEvent& original = events[position];
    const MIDIMessageKind kind = original.kind();
    if (kind == MIDIMessageKind::noteOn) {
      const double target = grid * std::round(original.time / grid);
      result[position].time = std::clamp(original.time + strength * (target - original.time), 0.0, duration);
      openNotes[noteIdentity(original)].push_back(position);
    } else if (kind == MIDIMessageKind::noteOff) {
      auto open = openNotes.find(noteIdentity(original));
      if (open == openNotes.end() || open->second.empty()) continue;
      const std::size_t onPosition = open->second.front();
      open->second.pop_front();
      const double shift = result[onPosition].time - events[onPosition].time;
      const double end = std::max(result[onPosition].time + shortestNote, original.time + shift);
      result[position].time = std::min(end, duration);
    }
  }
  return inPlayingOrder(result);
}

} // namespace Quantizer

} // namespace zemtrio
