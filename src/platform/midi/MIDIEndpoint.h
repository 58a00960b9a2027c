#pragma once

#include "platform/midi/MIDIUniqueID.h"

#include <cstdint>
#include <string>

namespace zemtrio {

// Names an endpoint for the length of one run: a new reference each time an endpoint appears.
using MIDIEndpointRef = std::uint32_t;

// A MIDI source (a device sending to us) or destination (a device we send to). The unique ids stay the same
// across runs: a device's sources and destinations share its owner id.
struct MIDIEndpoint {
  MIDIEndpointRef ref = 0;
  std::string name;      // display name
  std::string ownerName; // the device (or program) that owns it
  std::int32_t uniqueID = 0;
  std::int32_t ownerUniqueID = 0;
  // The server's own name of the port (JACK: "client:port"); empty where there is none.
  std::string portName{};
  // A device's port (a keyboard through a bridge, a sound card's MIDI port), as the server marks it; false for
  // another program's (a monitor, a synth, a sequencer).
  bool isHardware = false;

  static MIDIEndpoint make(MIDIEndpointRef ref, const std::string& ownerName, const std::string& name,
                           const std::string& portName = {}, bool isHardware = false) {
    return {ref,      name, ownerName, MIDIUniqueID::ofEndpoint(ownerName, name), MIDIUniqueID::of(ownerName),
            portName, isHardware};
  }

  bool operator==(const MIDIEndpoint&) const = default;
};

} // namespace zemtrio
