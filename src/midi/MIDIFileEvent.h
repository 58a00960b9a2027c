#pragma once

#include "midi/MIDIMessageKind.h"

#include <cstdint>

namespace zemtrio {

// One channel message of a Standard MIDI File's track, at its time in seconds through the file's tempo map.
struct MIDIFileEvent {
  double time = 0;
  std::uint8_t status = 0;
  std::uint8_t data1 = 0;
  std::uint8_t data2 = 0;

  MIDIMessageKind kind() const noexcept { return classifyMIDIMessage(status, data2); }
  bool operator==(const MIDIFileEvent&) const = default;
};

} // namespace zemtrio
