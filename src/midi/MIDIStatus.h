#pragma once

#include <cstddef>
#include <cstdint>

namespace zemtrio {

// How MIDI 1.0 status bytes are read: the one table of message lengths in the system. Safe on the audio thread.
namespace MIDIStatus {

inline constexpr std::uint8_t systemExclusive = 0xF0;
inline constexpr std::uint8_t noteOff = 0x80;
inline constexpr std::uint8_t noteOn = 0x90;
inline constexpr std::uint8_t controlChange = 0xB0;
inline constexpr std::uint8_t programChange = 0xC0;
inline constexpr std::uint8_t endOfExclusive = 0xF7;

constexpr bool isStatus(std::uint8_t byte) noexcept { return byte >= 0x80; }

// A channel message's channel (0-15) and its type with the channel left out (0x80 note-off ... 0xE0 pitch bend).
constexpr std::uint8_t channel(std::uint8_t status) noexcept { return status & 0x0F; }
constexpr std::uint8_t type(std::uint8_t status) noexcept { return status & 0xF0; }
// The status of a channel message of `type` (noteOff ... pitch bend) on `channel` (0-15).
constexpr std::uint8_t of(std::uint8_t type, std::uint8_t channel) noexcept {
  return static_cast<std::uint8_t>(type | (channel & 0x0F));
}
// A note-off or a note-on, on any channel.
constexpr bool isNote(std::uint8_t status) noexcept { return type(status) == noteOff || type(status) == noteOn; }

// Note-off to pitch bend on any channel.
constexpr bool isChannelVoice(std::uint8_t status) noexcept { return status >= 0x80 && status < 0xF0; }

// Bytes of a whole message that starts with `status`, the status included: 3 for channel messages, 2 for program
// change and channel pressure, 1 to 3 for system common and real-time messages; 0 for a data byte and for the
// bytes that open and close system exclusive, which has no fixed length.
constexpr std::size_t messageLength(std::uint8_t status) noexcept {
  if (!isStatus(status) || status == systemExclusive || status == endOfExclusive) return 0;
  if (isChannelVoice(status)) return (status & 0xE0) == 0xC0 ? 2 : 3;
  if (status == 0xF1 || status == 0xF3) return 2;
  if (status == 0xF2) return 3;
  return 1;
}

// Program change and channel pressure carry one data byte; every other channel message two.
constexpr bool hasOneDataByte(std::uint8_t status) noexcept {
  return isChannelVoice(status) && messageLength(status) == 2;
}

} // namespace MIDIStatus

} // namespace zemtrio
