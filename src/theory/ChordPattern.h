#pragma once

#include <string>
#include <vector>

namespace zemtrio {

// One chord quality of the pattern table.
struct ChordPattern {
  std::string suffix;
  std::string quality;
  std::vector<int> intervals;
  std::vector<std::string> roles;
  int priority = 0;

  bool operator==(const ChordPattern&) const = default;
};

} // namespace zemtrio
