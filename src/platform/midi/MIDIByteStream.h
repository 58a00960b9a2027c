#pragma once

#include "platform/midi/MIDIShortMessage.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace zemtrio {

// Cutting MIDI 1.0 bytes into messages. System exclusive data is skipped: Zemtrio neither sends nor uses it.
namespace MIDIByteStream {

// How many bytes a message with this status byte takes, status included; 0 for data bytes and the system
// exclusive bytes 0xF0 and 0xF7. Audio thread safe.
std::size_t messageLength(std::uint8_t status) noexcept;

// The message that `bytes` hold exactly, or none. Audio thread safe.
std::optional<MIDIShortMessage> message(std::span<const std::uint8_t> bytes) noexcept;

// The messages of a byte string in order. Running status completes channel messages; real-time bytes may
// stand anywhere; an incomplete message at the end is dropped.
std::vector<MIDIShortMessage> split(std::span<const std::uint8_t> bytes);

} // namespace MIDIByteStream

} // namespace zemtrio
