#pragma once

#include "core/Uuid.h"

#include <optional>
#include <string>
#include <vector>

namespace zemtrio {

// One chord of a progression. A plain value: equal field by field, so two steps with the same name
// and roman label but different ids differ.
struct ProgressionStep {
  Uuid id = Uuid::random();
  // The displayed chord name; also the input of chord-name parsing.
  std::string name;
  // Roman numeral in the key in which the step was made; absent when none is known.
  std::optional<std::string> roman;
  // A concrete voicing; absent or empty means "derive one from the name". Playback ignores values outside 0-127.
  std::optional<std::vector<int>> voicingMIDIs;

  bool operator==(const ProgressionStep&) const = default;
};

} // namespace zemtrio
