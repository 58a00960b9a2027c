/*
 * Pairs a note name with its role in a chord.
 */
#pragma once

#include <string>

namespace zemtrio {

struct ChordTone {
  std::string note;
  std::string role;

  bool operator==(const ChordTone&) const = default;
};

} // namespace zemtrio
