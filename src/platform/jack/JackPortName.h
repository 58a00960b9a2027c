#pragma once

#include <string>

namespace zemtrio {

// Who owns a JACK MIDI port, as a user would name the device. A port of a program belongs to the program
// ("client:port"). Hardware reaches JACK through a bridge that names the device in the port instead: a2jmidid
// ("a2j:Yamaha P-125 [20] (capture): Yamaha P-125 MIDI 1") and PipeWire ("Midi-Bridge:Yamaha P-125:(capture_0)
// Yamaha P-125 MIDI 1", in older versions "Midi-Bridge:Yamaha P-125 MIDI 1 (capture)"); their ports belong to the
// device, so that its input and output are one keyboard.
struct JackPortName {
  std::string owner;
  std::string endpoint;

  static JackPortName of(const std::string& fullName);

  bool operator==(const JackPortName&) const = default;
};

} // namespace zemtrio
