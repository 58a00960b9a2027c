/*
 * Builds the word by shifts, reading data bytes only up to the message's length so that leftovers
 * in the array stay out: 0x90, 0x3C, 0x64 become 0x20903C64.
 */
#include "platform/midi/UniversalMIDIPacket.h"

namespace zemtrio {

namespace UniversalMIDIPacket {

std::uint32_t word(const MIDIShortMessage& message) noexcept {
  const std::uint8_t status = message.bytes[0];
  const std::uint32_t type = status < 0xF0 ? 0x2U : 0x1U;
  const std::uint32_t data1 = message.length > 1 ? message.bytes[1] : 0U;
  const std::uint32_t data2 = message.length > 2 ? message.bytes[2] : 0U;
  return type << 28U | std::uint32_t{status} << 16U | data1 << 8U | data2;
}

} // namespace UniversalMIDIPacket

} // namespace zemtrio
