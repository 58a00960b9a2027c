#pragma once

#include "progression/ProgressionStep.h"

#include <vector>

namespace zemtrio {

// The step form of midiVoicing, declared here because the theory library does not know steps.
namespace ChordEngine {

// The step's own voicingMIDIs limited to 0-127 and sorted ascending when any remain; otherwise the voicing of
// the step's name around the given octave (ChordEngine::midiVoicing(name, around)).
std::vector<int> midiVoicing(const ProgressionStep& step, int around);

} // namespace ChordEngine

} // namespace zemtrio
