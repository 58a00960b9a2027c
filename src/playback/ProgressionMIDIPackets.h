#pragma once

#include "playback/ProgressionMIDIScheduler.h"

#include "platform/midi/MIDIPacket.h"

#include <cstddef>
#include <cstdint>
#include <set>
#include <vector>

namespace zemtrio {

// The MIDI transport's messages as packets: note-on 0x90 note velocity, note-off 0x80 note 0, always channel 1;
// at most 80 three-byte messages (240 bytes) in a packet, a larger group continuing in further packets with the
// same time stamp.
namespace ProgressionMIDIPackets {

inline constexpr std::size_t messagesPerPacket = 80;

// Events sorted by time, one packet per time, stamped with the host time `origin` (playback time 0) plus the
// event time rounded to the nearest tick.
MIDIPacketList scheduled(const std::vector<ProgressionMIDIScheduler::Event>& events, std::uint64_t origin);
// A note-off for each key, ascending, to be delivered at once (time stamp 0).
MIDIPacketList releases(const std::set<int>& keys);

} // namespace ProgressionMIDIPackets

} // namespace zemtrio
