/*
 * Turns recorded events into a loop in steps that share no state: closedAt trims the take and ends
 * what is still held, and its result can then feed both chords, which reads it, and loop, which
 * moves it into the record.
 */
#include "loops/RecordedTake.h"

#include "loops/HeldKeysAndPedals.h"
#include "loops/LoopAnalyzer.h"
#include "midi/MIDIController.h"
#include "midi/MIDIStatus.h"
#include "core/Date.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace zemtrio {

namespace RecordedTake {

std::vector<TimedMIDIEvent> closedAt(std::vector<TimedMIDIEvent> events, double duration) {
  const auto earlier = [](const TimedMIDIEvent& a, const TimedMIDIEvent& b) { return a.time < b.time; };
  // Events come as they were played, nearly always in order already.
  if (!std::is_sorted(events.begin(), events.end(), earlier)) std::stable_sort(events.begin(), events.end(), earlier);
  // Relies on the sort above, since everything from the first late event on is erased. With a
  // duration of 2, an event at 2.0000005 stays and one at 2.00001 goes.
  const auto end = std::find_if(events.begin(), events.end(),
                                [&](const TimedMIDIEvent& event) { return event.time > duration + endTolerance; });
  events.erase(end, events.end());
  // Replayed after the cut, so a key whose note-off came past the end still counts as held and
  // gets its closing note-off below.
  HeldKeysAndPedals held;
  for (const TimedMIDIEvent& event : events) held.take(event.status, event.data1, event.data2);
  for (const HeldKey& key : held.keys().keys())
    events.push_back({Uuid::random(), duration, MIDIStatus::of(MIDIStatus::noteOff, key.channel),
                      static_cast<std::uint8_t>(key.note & 0x7F), 0});
  for (const std::uint8_t channel : held.pedalChannels())
    events.push_back({Uuid::random(), duration, MIDIStatus::of(MIDIStatus::controlChange, channel),
                      MIDIController::sustainPedal, 0});
  return events;
}

LoopAnalysis chords(const std::vector<TimedMIDIEvent>& events, double duration, double bpm) {
  // The analyzer takes layers, so the notes go into a single temporary one that carries no name or
  // base flag.
  std::vector<LoopLayer> notes(1);
  std::copy_if(events.begin(), events.end(), std::back_inserter(notes.front().events),
               [](const TimedMIDIEvent& event) { return MIDIStatus::isNote(event.status); });
  return LoopAnalyzer::analyze(notes, duration, bpm, std::nullopt);
}

SavedLoop loop(const Uuid& loopID, const Uuid& layerID, std::string name, double bpm, MusicalMeter meter,
               double duration, std::vector<TimedMIDIEvent> events, LoopAnalysis analysis) {
  SavedLoop loop;
  loop.id = loopID;
  loop.name = std::move(name);
  loop.createdAt = Date::now();
  // Copied, not read from the clock again, so a new loop's two dates are equal.
  loop.updatedAt = loop.createdAt;
  loop.bpm = bpm;
  loop.meter = meter;
  loop.duration = duration;
  LoopLayer base;
  base.id = layerID;
  base.name = "Base";
  base.events = std::move(events);
  base.isBase = true;
  loop.layers.push_back(std::move(base));
  loop.key = std::move(analysis.key);
  loop.chordSegments = std::move(analysis.chordSegments);
  return loop;
}

} // namespace RecordedTake

} // namespace zemtrio
