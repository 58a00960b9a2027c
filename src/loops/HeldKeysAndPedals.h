#pragma once

#include "midi/HeldNotes.h"

#include <cstdint>
#include <set>

namespace zemtrio {

// What a player still holds down: keys, and the sustain pedal of each channel. A take closes what is held at its
// end; a phrase lasts while anything is held.
class HeldKeysAndPedals {
public:
  // A note-on or note-off, or a sustain pedal change (down from value 1); anything else changes nothing.
  void take(std::uint8_t status, std::uint8_t data1, std::uint8_t data2);

  bool empty() const noexcept { return keys_.empty() && pedalChannels_.empty(); }
  void clear() noexcept {
    keys_.clear();
    pedalChannels_.clear();
  }
  const HeldNotes& keys() const noexcept { return keys_; }
  // Channels 0-15 whose pedal is down.
  const std::set<std::uint8_t>& pedalChannels() const noexcept { return pedalChannels_; }

private:
  HeldNotes keys_;
  std::set<std::uint8_t> pedalChannels_;
};

} // namespace zemtrio
