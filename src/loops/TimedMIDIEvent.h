#pragma once

#include "midi/MIDIMessageKind.h"
#include "core/Uuid.h"

#include <cstdint>

namespace zemtrio {

// One MIDI channel message of a layer, at a time in seconds from the loop start.
struct TimedMIDIEvent {
  Uuid id;
  double time = 0;
  std::uint8_t status = 0;
  std::uint8_t data1 = 0;
  std::uint8_t data2 = 0;

  MIDIMessageKind kind() const noexcept { return classifyMIDIMessage(status, data2); }

  bool operator==(const TimedMIDIEvent&) const = default;
};

} // namespace zemtrio
