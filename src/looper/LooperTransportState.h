#pragma once

namespace zemtrio {

// The looper's transport state; only countingIn carries a payload, the clicks still to come plus the one heard.
struct LooperTransportState {
  enum class Phase { idle, countingIn, armed, recording, processing, playing, overdubArmed, overdubbing };

  Phase phase = Phase::idle;
  int remainingBeats = 0;

  static LooperTransportState countingIn(int remainingBeats) { return {Phase::countingIn, remainingBeats}; }

  bool operator==(const LooperTransportState& other) const {
    return phase == other.phase && (phase != Phase::countingIn || remainingBeats == other.remainingBeats);
  }
};

} // namespace zemtrio
