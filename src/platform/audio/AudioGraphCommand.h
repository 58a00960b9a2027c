#pragma once

#include <cstdint>

namespace zemtrio {

class InputTapRecorder;
class PlayerRenderer;
struct ScheduledBuffer;

// A change to the graph, carried to the audio thread, which applies it at the start of its next cycle.
struct AudioGraphCommand {
  enum class Kind : std::uint8_t { attach, detach, schedule, play, pause, stop, installTap, removeTap };

  Kind kind = Kind::play;
  PlayerRenderer* player = nullptr;
  ScheduledBuffer* buffer = nullptr;
  InputTapRecorder* tap = nullptr;
  std::uint64_t hostTime = 0; // for play: 0 = at once

  // Whether it hands an object over to the audio thread, which will hand it back once done.
  bool handsOverObject() const noexcept {
    return kind == Kind::attach || kind == Kind::schedule || kind == Kind::installTap;
  }
};

} // namespace zemtrio
