#pragma once

#include <cstdint>

namespace zemtrio {

// How late the sound is, in frames: from what our inputs record back to when it was played into the system
// (capture), and from what our outputs write to when it is heard (playback). The server's figures for our ports.
struct AudioLatency {
  std::uint32_t captureFrames = 0;
  std::uint32_t playbackFrames = 0;

  bool operator==(const AudioLatency&) const = default;
};

} // namespace zemtrio
