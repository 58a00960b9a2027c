#pragma once

#include "platform/midi/MIDIEndpoint.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zemtrio {

// A MIDI device as the user knows it: a keyboard's source and destination joined under its owner's identity.
// The id is the owner's unique id, stable across runs (settings keep it as preferredMIDIDeviceID).
// Another program's ports (a monitor, a soft synth, a sequencer) make a device too, which is not hardware.
struct MIDIDevice {
  std::int32_t id = 0;
  std::string name;
  // Absent for a device that cannot send (or receive).
  std::optional<MIDIEndpointRef> source;
  std::optional<MIDIEndpointRef> destination;
  // The server's names of its ports, source first, where the platform has them: what a patchbay shows.
  std::vector<std::string> ports{};
  // Its ports are a device's (a keyboard through a bridge, a sound card's MIDI port), as the server marks them.
  bool isHardware = false;

  bool operator==(const MIDIDevice&) const = default;
};

} // namespace zemtrio
