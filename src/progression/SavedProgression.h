#pragma once

#include "core/Date.h"
#include "core/Uuid.h"
#include "progression/ProgressionStep.h"

#include "theory/KeyMode.h"

#include <string>
#include <vector>

namespace zemtrio {

// A progression stored under a name; equal field by field.
struct SavedProgression {
  Uuid id = Uuid::random();
  std::string name;
  // Key tonic, spelled as KeyState's tonic.
  std::string tonic = "C";
  KeyMode mode = KeyMode::major;
  std::vector<ProgressionStep> steps;
  Date updatedAt;

  bool operator==(const SavedProgression&) const = default;
};

} // namespace zemtrio
