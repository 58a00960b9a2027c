#pragma once

#include "platform/audio/AudioFormat.h"
#include "platform/audio/PCMBuffer.h"

#include <memory>

namespace zemtrio {

// The metronome's two sounds, made once for the output's format: every channel carries the same decaying sine.
struct ClickSounds {
  std::shared_ptr<const PCMBuffer> click;  // 35 ms at 1260 Hz
  std::shared_ptr<const PCMBuffer> accent; // 55 ms at 1760 Hz, louder

  static ClickSounds make(const AudioFormat& format);
};

} // namespace zemtrio
