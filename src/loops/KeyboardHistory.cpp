/*
 * Keeps messages in a queue of fixed chunks, where slot front_ + position finds a message:
 * appending writes past the last one, dropping advances front_ and releases the first chunk once
 * it is spent. The binary search relies on messages being appended in time order.
 */
#include "loops/KeyboardHistory.h"

#include "midi/MIDIStatus.h"

#include <algorithm>
#include <cmath>

namespace zemtrio {

// The longest length is set first, so an unlisted length leaves 600 seconds in force.
KeyboardHistory::KeyboardHistory(double length) : length_(longestLength) { setLength(length); }

bool KeyboardHistory::setLength(double seconds) {
  if (std::find(lengths.begin(), lengths.end(), seconds) == lengths.end()) return false;
  length_ = seconds;
  return true;
}

void KeyboardHistory::append(const PlayedMessage& message) {
  if (!MIDIStatus::isChannelVoice(message.status) || !std::isfinite(message.seconds)) return;
  while (size_ > 0 && (*this)[0].seconds < message.seconds - length_) dropOldest();
  if (size_ == mostMessages) dropOldest();
  // With front_ at 16383 and one message held, slot 16384 needs a second chunk.
  const std::size_t slot = front_ + size_;
  if (slot == chunks_.size() * chunkMessages) chunks_.push_back(spare_ ? std::move(spare_) : std::make_unique<Chunk>());
  (*chunks_[slot / chunkMessages])[slot % chunkMessages] = message;
  ++size_;
}

void KeyboardHistory::clear() {
  chunks_.clear();
  spare_.reset();
  front_ = 0;
  size_ = 0;
}

void KeyboardHistory::dropOldest() {
  ++front_;
  --size_;
  if (front_ < chunkMessages && size_ > 0) return;
  // The first chunk is spent (or nothing is left in it): it becomes the spare.
  spare_ = std::move(chunks_.front());
  chunks_.pop_front();
  // Slots count from the new first chunk, so front_ restarts with it.
  front_ = 0;
}

std::size_t KeyboardHistory::firstAtOrAfter(double seconds) const noexcept {
  std::size_t low = 0;
  std::size_t high = size_;
  while (low < high) {
    const std::size_t middle = low + (high - low) / 2;
    if ((*this)[middle].seconds < seconds)
      low = middle + 1;
    else
      high = middle;
  }
  return low;
}

std::size_t KeyboardHistory::memoryBytes() const noexcept {
  return (chunks_.size() + (spare_ ? 1 : 0)) * sizeof(Chunk);
}

} // namespace zemtrio
