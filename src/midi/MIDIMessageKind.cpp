/*
 * Sorts MIDI messages into kinds by the upper half of the status byte, with the velocity deciding
 * for note-ons.
 */
#include "midi/MIDIMessageKind.h"

namespace zemtrio {

MIDIMessageKind classifyMIDIMessage(std::uint8_t status, std::uint8_t data2) noexcept {
  // Masks out the channel, so 0x93 is read as 0x90.
  switch (status & 0xF0) {
  case 0x80:
    return MIDIMessageKind::noteOff;
  case 0x90:
    return data2 > 0 ? MIDIMessageKind::noteOn : MIDIMessageKind::noteOff;
  case 0xA0:
    return MIDIMessageKind::polyPressure;
  case 0xB0:
    return MIDIMessageKind::controlChange;
  case 0xC0:
    return MIDIMessageKind::programChange;
  case 0xD0:
    return MIDIMessageKind::channelPressure;
  case 0xE0:
    return MIDIMessageKind::pitchBend;
  // Data bytes and system messages (0xF0 and up) end here.
  default:
    return MIDIMessageKind::other;
  }
}

} // namespace zemtrio
