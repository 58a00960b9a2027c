#pragma once

#include <stdexcept>

namespace zemtrio {

// Bad usage or unreadable input: reported on stderr with exit code 2, or as ok:false inside a batch.
struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

} // namespace zemtrio
