#pragma once

#include "loops/PlayedMessage.h"

#include <array>
#include <cstddef>
#include <deque>
#include <memory>

namespace zemtrio {

// The keyboard's recent past: every channel message it sent, oldest first, kept for a length of time (older ones go
// first) and at most mostMessages of them. Memory grows and shrinks in chunks, a full history holding some 16 MB.
//
// Main thread: messages are appended there after the MIDI input queue, and read there, so nothing is locked.
class KeyboardHistory {
public:
  // The lengths a history may keep, in seconds: one, five and ten minutes.
  static constexpr std::array<double, 3> lengths = {60, 300, 600};
  static constexpr double longestLength = 600;
  static constexpr std::size_t mostMessages = 1'000'000;
  static constexpr std::size_t chunkMessages = 16384;

  explicit KeyboardHistory(double length = longestLength);

  // One of `lengths`; whether it was (any other value changes nothing). A shorter length lets the older messages go
  // at the next append.
  bool setLength(double seconds);
  double length() const noexcept { return length_; }

  // A channel message (0x80-0xEF) at its time; anything else, or a time that is not finite, is left out. Stamps come
  // from one host clock in arrival order: the messages older than the length before this one go, and the oldest
  // when the history is full.
  void append(const PlayedMessage& message);
  void clear();

  std::size_t size() const noexcept { return size_; }
  bool empty() const noexcept { return size_ == 0; }
  // 0 is the oldest.
  const PlayedMessage& operator[](std::size_t position) const noexcept {
    const std::size_t slot = front_ + position;
    return (*chunks_[slot / chunkMessages])[slot % chunkMessages];
  }
  // The first position whose message is at or after `seconds`; size() when none is.
  std::size_t firstAtOrAfter(double seconds) const noexcept;
  // The bytes the messages take, with the chunks' unused room.
  std::size_t memoryBytes() const noexcept;

private:
  using Chunk = std::array<PlayedMessage, chunkMessages>;

  void dropOldest();

  double length_;
  std::deque<std::unique_ptr<Chunk>> chunks_;
  // A chunk kept back when the oldest one empties, so that a history at its bound does not allocate on every chunk.
  std::unique_ptr<Chunk> spare_;
  // Where the oldest message lies in the first chunk.
  std::size_t front_ = 0;
  std::size_t size_ = 0;
};

} // namespace zemtrio
