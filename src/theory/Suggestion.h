/*
 * Pairs a suggested chord with its numeral; the id joins both, as in "G-V".
 */
#pragma once

#include <string>

namespace zemtrio {

struct Suggestion {
  std::string name;
  std::string roman;

  std::string id() const { return name + "-" + roman; }
  bool operator==(const Suggestion&) const = default;
};

} // namespace zemtrio
