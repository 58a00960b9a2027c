#pragma once

#include "platform/audio/PCMBuffer.h"

namespace zemtrio {

// A buffer of input kept before a capture begins, and the host-clock seconds of its first frame.
struct CapturedAudioBuffer {
  PCMBuffer buffer;
  double hostSeconds = 0;
};

} // namespace zemtrio
