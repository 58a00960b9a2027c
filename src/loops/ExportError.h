#pragma once

#include <stdexcept>

namespace zemtrio {

// Why a loop cannot become a Standard MIDI File; what() is the code's name.
class ExportError : public std::runtime_error {
public:
  enum Code {
    noLayers,
    // A number does not fit its field: over 65,534 layers, a time or text length beyond a variable-length
    // quantity, a tempo that is not finite or so fast that a quarter note rounds to no microseconds.
    outOfRange,
  };

  explicit ExportError(Code code) : std::runtime_error(code == noLayers ? "noLayers" : "outOfRange"), code_(code) {}

  Code code() const { return code_; }

private:
  Code code_;
};

} // namespace zemtrio
