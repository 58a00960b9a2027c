#pragma once

#include "platform/midi/MIDIEventPacket.h"

#include <vector>

namespace zemtrio {

// What the MIDI platform delivers on input: packets of Universal MIDI Packet words in arrival order. MIDI 1.0
// channel voice messages come as one-word messages of type 2.
struct MIDIEventList {
  std::vector<MIDIEventPacket> packets;

  bool operator==(const MIDIEventList&) const = default;
};

} // namespace zemtrio
