#pragma once

#include "midi/MIDIMessageKind.h"

#include <cstdint>

namespace zemtrio {

// A channel message the keyboard sent, at its host time stamp in seconds (the axis of every Clock reading).
struct PlayedMessage {
  double seconds = 0;
  std::uint8_t status = 0;
  std::uint8_t data1 = 0;
  std::uint8_t data2 = 0;

  MIDIMessageKind kind() const noexcept { return classifyMIDIMessage(status, data2); }

  bool operator==(const PlayedMessage&) const = default;
};

} // namespace zemtrio
