#pragma once

#include <cstdint>

namespace zemtrio {

// One generated solo note, in beats from the start of its bar.
struct MelodyNote {
  int midi = 0;
  // 0 <= startBeat < 4.
  double startBeat = 0;
  double durationBeats = 0;
  std::uint8_t velocity = 0;

  bool operator==(const MelodyNote&) const = default;
};

} // namespace zemtrio
