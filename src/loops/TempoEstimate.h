#pragma once

#include "loops/MusicalMeter.h"

namespace zemtrio {

// The tempo and meter a phrase was played in, and where its bars begin.
struct TempoEstimate {
  // Quarter notes per minute.
  double bpm = 120;
  MusicalMeter meter = MusicalMeter::fourFour;
  // The phrase's first bar line, in seconds on the axis of its events: at its first note, or after the notes played
  // ahead of the first downbeat. The notes of a downbeat may come up to TempoEstimator::timing before it.
  double firstDownbeat = 0;

  bool operator==(const TempoEstimate&) const = default;
};

} // namespace zemtrio
