#pragma once

#include <cstdint>
#include <vector>

namespace zemtrio {

// MIDI 1.0 bytes to send, with the host time at which they are to be delivered (0 = now).
struct MIDIPacket {
  std::uint64_t timeStamp = 0;
  std::vector<std::uint8_t> bytes;

  bool operator==(const MIDIPacket&) const = default;
};

using MIDIPacketList = std::vector<MIDIPacket>;

} // namespace zemtrio
