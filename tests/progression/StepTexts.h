#pragma once

#include "progression/ProgressionStep.h"

#include <string>
#include <vector>

namespace zemtrio {

// What a progression's steps read as, for the tests' comparisons.
namespace StepTexts {

inline std::vector<std::string> names(const std::vector<ProgressionStep>& steps) {
  std::vector<std::string> result;
  for (const auto& step : steps) result.push_back(step.name);
  return result;
}

// "(none)" for a step without one.
inline std::vector<std::string> romans(const std::vector<ProgressionStep>& steps) {
  std::vector<std::string> result;
  for (const auto& step : steps) result.push_back(step.roman.value_or("(none)"));
  return result;
}

} // namespace StepTexts

} // namespace zemtrio
