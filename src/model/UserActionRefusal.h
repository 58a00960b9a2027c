#pragma once

#include <stdexcept>
#include <string>

namespace zemtrio {

// A user action refused before it reached the model: an argument of the wrong kind, left out, or naming nothing
// the model holds. The message names the parameter and never echoes an argument at length.
struct UserActionRefusal : std::runtime_error {
  using std::runtime_error::runtime_error;

  // The one wording of an argument of the wrong kind: "\"name\" must be <expected>".
  static UserActionRefusal mismatch(const std::string& name, const std::string& expected) {
    return UserActionRefusal("\"" + name + "\" must be " + expected);
  }
};

} // namespace zemtrio
