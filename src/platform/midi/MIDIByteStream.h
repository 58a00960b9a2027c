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

// The message that `bytes` hold exactly, or none. Audio thread safe.
std::optional<MIDIShortMessage> message(std::span<const std::uint8_t> bytes) noexcept;

// The messages of a byte string in order. Running status completes channel messages; real-time bytes may
// stand anywhere; an incomplete message at the end is dropped.
std::vector<MIDIShortMessage> split(std::span<const std::uint8_t> bytes);

} // namespace MIDIByteStream

} // namespace zemtrio
