#pragma once

#include <string>

namespace zemtrio {

// Who owns a MIDI port, as a user would name the device, from the port's full name on the server ("client:port"
// on JACK, "node:port" on PipeWire). A port of a program belongs to the program. Hardware reaches the server
// through a bridge that names the device in the port instead: a2jmidid
// ("a2j:Yamaha P-125 [20] (capture): Yamaha P-125 MIDI 1") and PipeWire ("Midi-Bridge:Yamaha P-125:(capture_0)
// Yamaha P-125 MIDI 1", in older versions "Midi-Bridge:Yamaha P-125 MIDI 1 (capture)"); their ports belong to the
// device, so that its input and output are one keyboard.
struct ServerPortName {
  std::string owner;
  std::string endpoint;

  static ServerPortName of(const std::string& fullName);

  bool operator==(const ServerPortName&) const = default;
};

} // namespace zemtrio
