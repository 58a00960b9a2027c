#pragma once

#include "midi/MIDIMessage.h"
#include "platform/midi/MIDIEventList.h"
#include "platform/runtime/Clock.h"

#include <cstdint>
#include <vector>

namespace zemtrio {

// Turns the platform's Universal MIDI Packet event lists into MIDI 1.0 channel messages. Runs on the MIDI
// receive thread; allocates only the result and takes no locks.
namespace MIDIEventListDecoder {

// The type-2 (MIDI 1.0 channel voice) messages of every packet, in order, with the group ignored; every other
// message type is skipped by its length, and one running past its packet ends that packet. A packet stamped 0
// gives its messages `now`.
std::vector<MIDIMessage> decode(const MIDIEventList& list, std::uint64_t now);
// The same, with `now` read from the clock once per list.
std::vector<MIDIMessage> decode(const MIDIEventList& list, const Clock& clock);

} // namespace MIDIEventListDecoder

} // namespace zemtrio
