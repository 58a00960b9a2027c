/*
 * Argument-dependent lookup lets GoogleTest find these overloads, since they share the namespace
 * of the types they print.
 */
#pragma once

// GoogleTest printers for the MIDI transport's records, so that failures show readable values.

#include "playback/ProgressionMIDIScheduler.h"

#include "platform/midi/MIDIPacket.h"
#include "progression/ProgressionPosition.h"

#include <cstdint>
#include <ios>
#include <ostream>

namespace zemtrio {

inline void PrintTo(const ProgressionMIDIScheduler::Event& event, std::ostream* out) {
  *out << "{" << event.time << " " << event.midi << " " << int{event.velocity} << "}";
}

// The timestamp goes out before the switch to hex, which sticks to the stream until reset; bytes
// 0x90, 60, 100 print as 90 3c 64.
inline void PrintTo(const MIDIPacket& packet, std::ostream* out) {
  *out << "{" << packet.timeStamp << std::hex;
  // Without the int conversion a byte would print as a character.
  for (std::uint8_t byte : packet.bytes) *out << " " << int{byte};
  *out << std::dec << "}";
}

inline void PrintTo(const ProgressionPosition& position, std::ostream* out) {
  *out << "{bar " << position.barIndex << ":";
  for (int note : position.sounding) *out << " " << note;
  *out << (position.melody.empty() ? "" : " melody:");
  for (int note : position.melody) *out << " " << note;
  *out << "}";
}

} // namespace zemtrio
