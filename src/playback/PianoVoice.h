#pragma once

#include "platform/audio/PlayerNode.h"

#include <cstdint>
#include <optional>

namespace zemtrio {

// One live piano voice: a player of its own and the note it plays.
struct PianoVoice {
  PlayerNode* player = nullptr;
  // The engine's voice count when the note started: a later release of an older note finds another number.
  std::uint64_t sequence = 0;
  std::optional<std::uint8_t> midi; // none = free
};

} // namespace zemtrio
