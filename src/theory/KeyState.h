#pragma once

#include "theory/KeyMode.h"

#include <string>

namespace zemtrio {

// The current key: bare tonic name, mode and whether it is locked against automatic changes.
struct KeyState {
  std::string tonic = "C";
  KeyMode mode = KeyMode::major;
  bool locked = false;

  bool operator==(const KeyState&) const = default;
};

} // namespace zemtrio
