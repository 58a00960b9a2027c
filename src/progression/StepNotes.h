#pragma once

#include "progression/ProgressionStep.h"

#include <vector>

namespace zemtrio {

// Helpers shared by the step voicing and the sequencer.
namespace StepNotes {

// The step's voicingMIDIs kept within MIDI 0-127, sorted ascending; empty when the step has none.
std::vector<int> ownVoicing(const ProgressionStep& step);

} // namespace StepNotes

} // namespace zemtrio
