/*
 * Pulls note-ons towards a tempo grid and moves each paired note-off by the same amount, so notes
 * keep their length unless a limit cuts in. Other events keep their times, and the list is put
 * back in playing order at the end.
 */
#include "loops/Quantizer.h"

#include "loops/SimultaneousOrder.h"
#include "loops/NotePairing.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <utility>

namespace zemtrio {

namespace Quantizer {

namespace {

constexpr double slowestGridTempo = 20;
constexpr double shortestNote = 0.001;
constexpr double sameTime = 0.000001;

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
  // False sorts before true, so note-offs come first, and the position settles ties.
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
  // A zero, negative or NaN tempo also ends up at the slowest one, which keeps the grid finite and
  // above zero.
  const double tempo = bpm >= slowestGridTempo ? bpm : slowestGridTempo;
  // At 120 bpm with division 4 a step is 0.125 s. A note-on at 0.30 s has its target at 0.25, and
  // strength 0.5 moves it to 0.275.
  const double grid = 60 / tempo / division;

  std::vector<TimedMIDIEvent> result = events;
  // Pairing reads the untouched events, so times already moved in the result cannot change which
  // note-off belongs to which note-on.
  for (const NotePair& pair : NotePairing::pairs(events, positionsByTime(events))) {
    const double onTime = events[pair.on].time;
    const double target = grid * std::round(onTime / grid);
    result[pair.on].time = std::clamp(onTime + strength * (target - onTime), 0.0, duration);
    if (!pair.off) continue;
    // Measured after the clamp, so the note-off follows the distance really moved.
    const double shift = result[pair.on].time - onTime;
    const double end = std::max(result[pair.on].time + shortestNote, events[*pair.off].time + shift);
    result[*pair.off].time = std::min(end, duration);
  }
  return inPlayingOrder(result);
}

} // namespace Quantizer

} // namespace zemtrio
