#pragma once

#include "loops/TimedMIDIEvent.h"
#include "core/Uuid.h"

#include <string>
#include <vector>

namespace zemtrio {

// One recorded pass: "Base", or "Overdub n". Events are in ascending time.
struct LoopLayer {
  Uuid id;
  std::string name;
  std::vector<TimedMIDIEvent> events;
  bool muted = false;
  bool isBase = false;

  bool operator==(const LoopLayer&) const = default;
};

} // namespace zemtrio
