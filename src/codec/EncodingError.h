#pragma once

#include <stdexcept>

namespace zemtrio {

// A value that cannot be written as JSON that reads back (a number that is not finite, text that is not UTF-8), or
// a file larger than the store keeps. The message is for the user.
struct EncodingError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

} // namespace zemtrio
