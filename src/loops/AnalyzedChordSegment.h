#pragma once

#include "core/Uuid.h"

#include <optional>
#include <string>

namespace zemtrio {

// A chord heard from start to end (loop seconds); roman is absent for a chord outside the key's scale.
struct AnalyzedChordSegment {
  Uuid id;
  double start = 0;
  double end = 0;
  std::string name;
  std::optional<std::string> roman;

  bool operator==(const AnalyzedChordSegment&) const = default;
};

} // namespace zemtrio
