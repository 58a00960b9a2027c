#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace zemtrio {

// The data of one Standard MIDI File track, event by event in the order written. Each event's delta is its tick
// minus the previous event's tick, 0 when that is negative. Running status is never used.
// Throws std::out_of_range for a delta or a length beyond a four-byte variable-length quantity.
class MIDITrackWriter {
public:
  // A channel message; program change and channel pressure (0xC0-0xDF) carry data1 only.
  void message(std::uint64_t tick, std::uint8_t status, std::uint8_t data1, std::uint8_t data2);
  void meta(std::uint64_t tick, std::uint8_t type, std::span<const std::uint8_t> data);
  // A text meta event (track name 0x03, marker 0x06, ...) of UTF-8 bytes.
  void text(std::uint64_t tick, std::uint8_t type, std::string_view text);
  // Appends the end of track at the tick and gives the track's data.
  std::vector<std::uint8_t> finish(std::uint64_t tick);

  // The largest value a four-byte variable-length quantity holds.
  static constexpr std::uint32_t largestQuantity = 0x0FFFFFFF;

private:
  void delta(std::uint64_t tick);
  void quantity(std::uint64_t value);

  std::vector<std::uint8_t> data_;
  std::uint64_t previousTick_ = 0;
};

} // namespace zemtrio
