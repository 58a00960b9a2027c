#pragma once

#include "midi/MIDIMessageKind.h"

#include <cstdint>

namespace zemtrio {

// One MIDI 1.0 channel message stamped with a host time (on output, 0 means "now").
struct MIDIMessage {
  std::uint64_t hostTime = 0;
  std::uint8_t status = 0;
  std::uint8_t data1 = 0;
  std::uint8_t data2 = 0;

  // Safe on the audio thread.
  MIDIMessageKind kind() const noexcept { return classifyMIDIMessage(status, data2); }

  bool operator==(const MIDIMessage&) const = default;
};

} // namespace zemtrio
