#pragma once

#include "core/EnumTable.h"

#include <string_view>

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

inline constexpr EnumTable<LooperTransportState::Phase, 8> looperPhaseTexts{{{
    {LooperTransportState::Phase::idle, "idle"},
    {LooperTransportState::Phase::countingIn, "countingIn"},
    {LooperTransportState::Phase::armed, "armed"},
    {LooperTransportState::Phase::recording, "recording"},
    {LooperTransportState::Phase::processing, "processing"},
    {LooperTransportState::Phase::playing, "playing"},
    {LooperTransportState::Phase::overdubArmed, "overdubArmed"},
    {LooperTransportState::Phase::overdubbing, "overdubbing"},
}}};

// The phase's name, as its case is written.
inline std::string_view toString(LooperTransportState::Phase value) { return looperPhaseTexts.text(value); }

} // namespace zemtrio
