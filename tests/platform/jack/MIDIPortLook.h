#pragma once

#include <jack/jack.h>

#include <string>

namespace zemtrio {

// How a test client's MIDI ports look to other clients: a program's ("midi_in", "midi_out"), or a keyboard's, named
// as a2jmidid names a device's ports ("<client> [20] (capture): <client> MIDI 1" for what it sends, "(playback)" for
// what it receives) and physical as a bridge's are, so that the device is named after the client.
enum class MIDIPortLook { program, keyboard };

namespace TestMIDIPorts {

// The short name of the port that sends (JackPortIsOutput) or receives (JackPortIsInput).
inline std::string shortName(MIDIPortLook look, const std::string& device, unsigned long direction) {
  const bool sends = direction == JackPortIsOutput;
  if (look == MIDIPortLook::program) return sends ? "midi_out" : "midi_in";
  return device + " [20] (" + (sends ? "capture" : "playback") + "): " + device + " MIDI 1";
}

inline unsigned long flags(MIDIPortLook look, unsigned long direction) {
  return direction | (look == MIDIPortLook::keyboard ? JackPortIsPhysical | JackPortIsTerminal : 0UL);
}

} // namespace TestMIDIPorts

} // namespace zemtrio
