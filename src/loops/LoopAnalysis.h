#pragma once

#include "loops/AnalyzedChordSegment.h"
#include "theory/KeyState.h"

#include <optional>
#include <vector>

namespace zemtrio {

// What the analysis finds in a loop: its key and its chords in ascending start.
struct LoopAnalysis {
  std::optional<KeyState> key;
  std::vector<AnalyzedChordSegment> chordSegments;

  bool operator==(const LoopAnalysis&) const = default;
};

} // namespace zemtrio
