#pragma once

#include "theory/KeyMode.h"

#include <string>
#include <vector>

namespace zemtrio {

// A built-in progression written in scale degrees; equal field by field.
struct ProgressionTemplate {
  // Short stable identifier, such as "axis".
  std::string id;
  std::string name;
  // Roman-numeral summary, words separated by an en dash (U+2013). A label only: the chords come from degrees.
  std::string roman;
  KeyMode mode = KeyMode::major;
  // Zero-based scale degrees 0-6, one per chord.
  std::vector<int> degrees;

  bool operator==(const ProgressionTemplate&) const = default;
};

} // namespace zemtrio
