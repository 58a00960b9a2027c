#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace zemtrio {

// One MIDI 1.0 message of one to three bytes, status byte first; fixed size so that it can cross to the audio
// thread.
struct MIDIShortMessage {
  std::array<std::uint8_t, 3> bytes{};
  std::uint8_t length = 0;

  std::span<const std::uint8_t> view() const noexcept { return {bytes.data(), length}; }

  bool operator==(const MIDIShortMessage&) const = default;
};

} // namespace zemtrio
