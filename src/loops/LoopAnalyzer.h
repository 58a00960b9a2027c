#pragma once

#include "loops/LoopAnalysis.h"
#include "loops/LoopLayer.h"
#include "theory/KeyState.h"

#include <optional>
#include <vector>

namespace zemtrio {

// Names the chords of a loop and their key: the audible layers' notes are cut into eighth-note slices,
// each slice is identified as a chord, and equal neighbours are joined into segments.
namespace LoopAnalyzer {

// A hint is kept as the key (with its lock) whenever any chord is found; without one the key is the best fit
// of the chords. No chord at all gives no key and no segments.
LoopAnalysis analyze(const std::vector<LoopLayer>& layers, double duration, double bpm,
                     const std::optional<KeyState>& keyHint);

} // namespace LoopAnalyzer

} // namespace zemtrio
