#pragma once

#include "loops/LoopLayer.h"
#include "loops/TimeSignature.h"

#include <optional>
#include <vector>

namespace zemtrio {

// A Standard MIDI File read as loop material: times in seconds through the file's tempo map.
struct MIDIFileContents {
  // The first tempo of the file, in quarter notes per minute; 120 when it sets none.
  double bpm = 120;
  std::optional<TimeSignature> timeSignature;
  // Seconds to the end of the longest track.
  double duration = 0;
  // One layer per track that holds channel messages, named after the track; the first is the base.
  std::vector<LoopLayer> layers;
};

} // namespace zemtrio
