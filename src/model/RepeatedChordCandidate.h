#pragma once

#include "theory/DetectedChord.h"

#include <vector>

namespace zemtrio {

// The chord one gesture on the external keyboard settled on, waiting to be played again.
struct RepeatedChordCandidate {
  long long gestureID = 0;
  DetectedChord chord;
  // Sorted.
  std::vector<int> midis;
};

} // namespace zemtrio
