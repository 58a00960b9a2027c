/*
 * Pairs note-ons with note-offs in a single walk, keeping a first-in, first-out queue of open
 * positions for each channel and key. Pairs hold positions into the events, not into the order, so
 * callers can index their own list with them.
 */
#include "loops/NotePairing.h"

#include "midi/HeldKey.h"
#include "midi/MIDIStatus.h"

#include <deque>
#include <map>
#include <numeric>

namespace zemtrio {

namespace NotePairing {

std::vector<NotePair> pairs(const std::vector<TimedMIDIEvent>& events, std::span<const std::size_t> order) {
  std::map<HeldKey, std::deque<std::size_t>> openNotes;
  std::vector<NotePair> result;
  for (std::size_t position : order) {
    const TimedMIDIEvent& event = events[position];
    const HeldKey key{MIDIStatus::channel(event.status), event.data1};
    const MIDIMessageKind kind = event.kind();
    if (kind == MIDIMessageKind::noteOn) {
      // Two note-ons of one key at positions 0 and 1, then note-offs at 2 and 3, give the pairs
      // 0-2 and 1-3.
      openNotes[key].push_back(position);
    } else if (kind == MIDIMessageKind::noteOff) {
      auto open = openNotes.find(key);
      // A queue stays in the map once emptied, so finding the key is not enough.
      if (open == openNotes.end() || open->second.empty()) continue;
      result.push_back({open->second.front(), position});
      open->second.pop_front();
    }
  }
  for (const auto& [key, positions] : openNotes)
    for (std::size_t position : positions) result.push_back({position, std::nullopt});
  return result;
}

std::vector<NotePair> pairs(const std::vector<TimedMIDIEvent>& events) {
  std::vector<std::size_t> order(events.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  return pairs(events, order);
}

} // namespace NotePairing

} // namespace zemtrio
