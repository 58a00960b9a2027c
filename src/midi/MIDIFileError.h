#pragma once

#include <stdexcept>

namespace zemtrio {

// A file that is not a Standard MIDI File this reader can use; what() says why.
struct MIDIFileError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

} // namespace zemtrio
