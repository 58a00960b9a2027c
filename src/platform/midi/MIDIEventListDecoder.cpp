/*
 * Walks each packet with an index that moves by a whole message at a time, so the later words of a
 * long message are not read as the start of another. The overload that takes a clock only reads
 * the time and hands over to the other, and neither keeps state between calls.
 */
#include "platform/midi/MIDIEventListDecoder.h"

namespace zemtrio {

namespace MIDIEventListDecoder {

namespace {

constexpr std::uint32_t midi1ChannelVoice = 0x2;

std::uint8_t byteAt(std::uint32_t word, unsigned shift) { return static_cast<std::uint8_t>(word >> shift & 0xFFU); }

// Words a Universal MIDI Packet message of this type (the top nibble of its first word) occupies.
std::size_t wordCount(std::uint32_t messageType) {
  switch (messageType & 0xFU) {
  case 0x3:
  case 0x4:
  case 0x8:
  case 0x9:
  case 0xA:
    return 2;
  case 0xB:
  case 0xC:
    return 3;
  case 0x5:
  case 0xD:
  case 0xE:
  case 0xF:
    return 4;
  // Never 0, so the loop in decode() moves on whatever the type.
  default:
    return 1;
  }
}

} // namespace

std::vector<MIDIMessage> decode(const MIDIEventList& list, std::uint64_t now) {
  std::vector<MIDIMessage> messages;
  for (const MIDIEventPacket& packet : list.packets) {
    const std::uint64_t hostTime = packet.timeStamp != 0 ? packet.timeStamp : now;
    for (std::size_t index = 0; index < packet.words.size();) {
      const std::uint32_t word = packet.words[index];
      const std::uint32_t type = word >> 28U;
      const std::size_t length = wordCount(type);
      if (index + length > packet.words.size()) break;
      // For example, 0x20903C64 has type 2 and gives the bytes 0x90, 0x3C and 0x64.
      if (type == midi1ChannelVoice) messages.push_back({hostTime, byteAt(word, 16), byteAt(word, 8), byteAt(word, 0)});
      index += length;
    }
  }
  return messages;
}

std::vector<MIDIMessage> decode(const MIDIEventList& list, const Clock& clock) {
  return decode(list, clock.nowHostTime());
}

} // namespace MIDIEventListDecoder

} // namespace zemtrio
