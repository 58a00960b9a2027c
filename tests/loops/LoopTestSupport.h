#pragma once

#include "loops/LoopLayer.h"
#include "loops/TimedMIDIEvent.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace zemtrio {

// Short ways to write loop material in tests.
namespace LoopTestSupport {

inline TimedMIDIEvent event(double time, int status, int data1, int data2 = 0) {
  return {Uuid::random(), time, static_cast<std::uint8_t>(status), static_cast<std::uint8_t>(data1),
          static_cast<std::uint8_t>(data2)};
}

inline TimedMIDIEvent noteOn(double time, int note, int velocity = 100) { return event(time, 0x90, note, velocity); }
inline TimedMIDIEvent noteOff(double time, int note) { return event(time, 0x80, note, 0); }

// A note held from start to end, as its two events.
inline void addNote(std::vector<TimedMIDIEvent>& events, int note, double start, double end) {
  events.push_back(noteOn(start, note));
  events.push_back(noteOff(end, note));
}

inline LoopLayer layer(std::vector<TimedMIDIEvent> events, bool muted = false, std::string name = "Base") {
  const bool isBase = name == "Base";
  return {Uuid::random(), std::move(name), std::move(events), muted, isBase};
}

} // namespace LoopTestSupport

} // namespace zemtrio
