#pragma once

#include "core/Date.h"
#include "progression/ProgressionStep.h"
#include "core/Uuid.h"

#include "theory/KeyMode.h"

#include <nlohmann/json.hpp>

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

// Stored form: {"id", "name", "tonic", "mode", "steps", "updatedAt"}, all required; updatedAt in the store's
// date form ({"referenceSeconds": x} when written; any of the three stored date forms when read).
nlohmann::json savedProgressionToJson(const SavedProgression& progression);
// Throws DecodingError for a missing key or a value of the wrong type.
SavedProgression savedProgressionFromJson(const nlohmann::json& value);

} // namespace zemtrio
