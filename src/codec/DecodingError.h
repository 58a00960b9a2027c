#pragma once

#include <stdexcept>

namespace zemtrio {

// A stored record that cannot be read: a missing required key, a wrong type or an unknown raw value.
struct DecodingError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

} // namespace zemtrio
