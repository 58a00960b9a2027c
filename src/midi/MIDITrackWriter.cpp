/*
 * Builds a track's bytes in one growing buffer. Each event first writes its distance from the
 * previous tick, then its own bytes; text and the end of track go through the same path as other
 * meta events.
 */
#include "midi/MIDITrackWriter.h"

#include "midi/MIDIStatus.h"

#include <stdexcept>

namespace zemtrio {

void MIDITrackWriter::message(std::uint64_t tick, std::uint8_t status, std::uint8_t data1, std::uint8_t data2) {
  delta(tick);
  data_.push_back(status);
  data_.push_back(data1);
  if (!MIDIStatus::hasOneDataByte(status)) data_.push_back(data2);
}

void MIDITrackWriter::meta(std::uint64_t tick, std::uint8_t type, std::span<const std::uint8_t> data) {
  delta(tick);
  data_.push_back(0xFF);
  data_.push_back(type);
  quantity(data.size());
  data_.insert(data_.end(), data.begin(), data.end());
}

void MIDITrackWriter::text(std::uint64_t tick, std::uint8_t type, std::string_view text) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  meta(tick, type, {bytes, text.size()});
}

// The buffer is moved out, so this is the writer's last call.
std::vector<std::uint8_t> MIDITrackWriter::finish(std::uint64_t tick) {
  meta(tick, 0x2F, {});
  return std::move(data_);
}

void MIDITrackWriter::delta(std::uint64_t tick) {
  // The comparison keeps the unsigned subtraction from wrapping to a huge delta.
  quantity(tick > previousTick_ ? tick - previousTick_ : 0);
  previousTick_ = tick;
}

void MIDITrackWriter::quantity(std::uint64_t value) {
  if (value > largestQuantity) throw std::out_of_range("a MIDI file quantity beyond four bytes");
  std::uint8_t groups[4];
  // Seven-bit groups are gathered lowest first and written highest first, with the top bit set on
  // all but the last: 200 becomes 0x81 0x48.
  std::size_t count = 0;
  do {
    groups[count++] = static_cast<std::uint8_t>(value & 0x7F);
    value >>= 7;
  } while (value != 0);
  while (count > 1) data_.push_back(static_cast<std::uint8_t>(groups[--count] | 0x80));
  data_.push_back(groups[0]);
}

} // namespace zemtrio
