#pragma once

#include "platform/midi/MIDIShortMessage.h"

#include <cstdint>

namespace zemtrio {

// MIDI 1.0 messages as Universal MIDI Packets (group 0).
namespace UniversalMIDIPacket {

// The one-word packet of a message: type 2 for channel voice, type 1 for system common and real-time; status in
// bits 16-23, the data bytes below it (0 where the message has none). Audio thread safe.
std::uint32_t word(const MIDIShortMessage& message) noexcept;

} // namespace UniversalMIDIPacket

} // namespace zemtrio
