#pragma once

#include "midi/MIDIFileEvent.h"

#include <string>
#include <vector>

namespace zemtrio {

// A track of a Standard MIDI File that holds channel messages: its name ("Track n" when it has none) and its
// messages in the file's order.
struct MIDIFileTrack {
  std::string name;
  std::vector<MIDIFileEvent> events;
};

} // namespace zemtrio
