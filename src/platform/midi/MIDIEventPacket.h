#pragma once

#include <cstdint>
#include <vector>

namespace zemtrio {

// Universal MIDI Packet words that arrived together, with their host time (0 = not stamped).
struct MIDIEventPacket {
  std::uint64_t timeStamp = 0;
  std::vector<std::uint32_t> words;

  bool operator==(const MIDIEventPacket&) const = default;
};

} // namespace zemtrio
