#pragma once

#include "model/LearnMode.h"
#include "progression/ProgressionStep.h"
#include "theory/KeyState.h"

#include <vector>

namespace zemtrio {

// A progression a template or Clear replaced, kept so that Undo brings it back while the progression is still what
// replaced it.
struct ReplacedProgression {
  enum class By { templateApplied, clearing };

  std::vector<ProgressionStep> steps;
  KeyState key;
  int transpose = 0;
  LearnMode learnMode = LearnMode::progression;
  By by = By::templateApplied;
  // The progression right after the replacement: any later change of it ends the offer.
  std::vector<ProgressionStep> replacement;

  bool operator==(const ReplacedProgression&) const = default;
};

} // namespace zemtrio
