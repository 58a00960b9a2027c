#pragma once

#include "midi/MIDIFileTrack.h"
#include "midi/TimeSignature.h"

#include <optional>
#include <vector>

namespace zemtrio {

// A Standard MIDI File as read: times in seconds through the file's tempo map.
struct MIDIFileContents {
  // The first tempo of the file, in quarter notes per minute; 120 when it sets none.
  double bpm = 120;
  std::optional<TimeSignature> timeSignature;
  // Seconds to the end of the longest track.
  double duration = 0;
  // The tracks that hold channel messages, in the file's order.
  std::vector<MIDIFileTrack> tracks;
};

} // namespace zemtrio
