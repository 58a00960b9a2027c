#pragma once

#include <optional>
#include <string>

namespace zemtrio {

// A chord name split into root, suffix and optional bass.
struct ParsedChordName {
  int root = 0;
  std::string rootName;
  std::string suffix;
  std::optional<int> bass;

  bool operator==(const ParsedChordName&) const = default;
};

} // namespace zemtrio
