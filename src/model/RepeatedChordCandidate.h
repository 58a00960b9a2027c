#pragma once

#include "theory/DetectedChord.h"

#include <vector>

namespace zemtrio {

// A chord of one gesture on the external keyboard: the one its keys name now, or the one that counted and waits to
// be played again.
struct RepeatedChordCandidate {
  long long gestureID = 0;
  DetectedChord chord;
  // Sorted.
  std::vector<int> midis;
};

} // namespace zemtrio
