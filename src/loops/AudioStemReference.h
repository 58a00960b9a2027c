#pragma once

#include "core/Uuid.h"

#include <cstdint>
#include <string>

namespace zemtrio {

// The stored description of one layer's recorded audio; relativeFilename is "Loops/<loop id>/<layer id>.m4a".
struct AudioStemReference {
  Uuid id;
  Uuid layerID;
  std::string relativeFilename;
  std::string format;
  double sampleRate = 0;
  int channels = 0;
  std::int64_t frameCount = 0;
  double logicalDuration = 0;
  // Seconds after the loop end cross-faded into the first frames, at most 20 ms.
  double tailDuration = 0;
  // Seconds from the start of the raw recording to the frame chosen as loop time zero.
  double alignmentOffset = 0;

  bool operator==(const AudioStemReference&) const = default;
};

} // namespace zemtrio
