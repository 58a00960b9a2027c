#pragma once

#include "progression/Difficulty.h"
#include "progression/Instrument.h"
#include "progression/PianoPlayStyle.h"
#include "progression/ProgressionStep.h"
#include "progression/SoloLoop.h"
#include "progression/UkuleleStyle.h"

#include "theory/KeyState.h"

#include <cstdint>
#include <vector>

namespace zemtrio {

// Everything that determines what a progression sounds like; equal only when every field is equal.
struct ProgressionPlaybackSnapshot {
  // The chords, one bar each.
  std::vector<ProgressionStep> steps;
  // Key of the melody's scale.
  KeyState key;
  // Quarter notes per minute; the sequencer limits it to 50-220.
  double bpm = 120;
  PianoPlayStyle style = PianoPlayStyle::block;
  // Whether chords are played.
  bool accompaniment = true;
  // Whether the generated solo is played.
  bool melody = false;
  Difficulty difficulty = Difficulty::intermediate;
  SoloLoop soloLoop = SoloLoop::once;
  std::uint64_t seed = 0;
  Instrument instrument = Instrument::piano;
  UkuleleStyle ukuleleStyle = UkuleleStyle::island;

  bool operator==(const ProgressionPlaybackSnapshot&) const = default;
};

} // namespace zemtrio
