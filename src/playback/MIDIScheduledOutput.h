#pragma once

#include "platform/midi/MIDIEndpoint.h"
#include "platform/midi/MIDIPlatform.h"

#include <functional>

namespace zemtrio {

// Where the MIDI transport sends a run: the MIDI platform (it must outlive the run) and the connected device's
// destination.
struct MIDIScheduledOutput {
  std::reference_wrapper<MIDIPlatform> platform;
  MIDIEndpointRef destination = 0;
};

} // namespace zemtrio
