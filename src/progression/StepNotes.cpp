/*
 * Extracts the playable notes of a step's own voicing.
 */
#include "progression/StepNotes.h"

#include <algorithm>

namespace zemtrio {

namespace StepNotes {

// {64, 200, 60} gives {60, 64}. Duplicates are kept, and a voicing with no note in range gives an
// empty list.
std::vector<int> ownVoicing(const ProgressionStep& step) {
  std::vector<int> notes;
  if (!step.voicingMIDIs) return notes;
  notes.reserve(step.voicingMIDIs->size());
  for (int midi : *step.voicingMIDIs)
    if (midi >= 0 && midi <= 127) notes.push_back(midi);
  std::sort(notes.begin(), notes.end());
  return notes;
}

} // namespace StepNotes

} // namespace zemtrio
