/*
 * Chooses a step's notes, preferring its own voicing to one derived from its name.
 */
#include "progression/StepVoicing.h"

#include "progression/StepNotes.h"

#include "theory/ChordEngine.h"

namespace zemtrio {

namespace ChordEngine {

std::vector<int> midiVoicing(const ProgressionStep& step, int around) {
  std::vector<int> own = StepNotes::ownVoicing(step);
  if (!own.empty()) return own;
  // Passing the name selects the other overload, not this function again.
  return midiVoicing(step.name, around);
}

} // namespace ChordEngine

} // namespace zemtrio
