#pragma once

#include <cstddef>

namespace zemtrio {

// How audio is laid out in memory: non-interleaved 32-bit float at a sample rate, with a channel count.
// Two formats are equal when they describe the same layout.
struct AudioFormat {
  double sampleRate = 0;
  std::size_t channelCount = 0;

  bool operator==(const AudioFormat&) const = default;
};

} // namespace zemtrio
