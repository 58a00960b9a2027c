/*
 * Turns scale degrees into named chord steps for a key.
 */
#include "progression/TemplateRealization.h"

#include "theory/NoteNaming.h"
#include "theory/SuggestionEngine.h"

#include <stdexcept>
#include <string>

namespace zemtrio {

namespace SuggestionEngine {

std::vector<ProgressionStep> realize(const std::vector<int>& degrees, const KeyState& key) {
  // A tonic that cannot be read counts as pitch class 0, while its text is still passed on for
  // spelling.
  const int tonic = NoteNaming::pitchClass(key.tonic).value_or(0);
  std::vector<ProgressionStep> steps;
  steps.reserve(degrees.size());
  for (int degree : degrees) {
    // Throwing here discards the steps built so far, so the caller gets the full list or none.
    if (degree < 0 || degree > 6) throw std::out_of_range("scale degree " + std::to_string(degree) + " is not 0-6");
    ProgressionStep step;
    step.name = chordName(tonic, key.mode, degree, key.tonic);
    step.roman = romanName(key.mode, degree);
    steps.push_back(std::move(step));
  }
  return steps;
}

} // namespace SuggestionEngine

} // namespace zemtrio
