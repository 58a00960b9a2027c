/*
 * Keeps all channels end to end in one vector, chosen by the storage kind, while the other vector
 * stays empty.
 */
#include "platform/audio/PCMBuffer.h"

#include <algorithm>

namespace zemtrio {

PCMBuffer::PCMBuffer(const AudioFormat& format, std::size_t frameCapacity, Storage storage)
    : format_(format), storage_(storage), frameCapacity_(frameCapacity),
      samples_(storage == Storage::float32 ? format.channelCount * frameCapacity : 0),
      samples16_(storage == Storage::int16 ? format.channelCount * frameCapacity : 0) {}

// Changes only the length the spans report: frames uncovered by a longer length keep what they
// held, zero at first.
void PCMBuffer::setFrameLength(std::size_t frames) noexcept { frameLength_ = std::min(frames, frameCapacity_); }

std::span<float> PCMBuffer::channel(std::size_t index) noexcept {
  if (storage_ != Storage::float32) return {};
  // Channels lie a capacity apart, not a length: with capacity 1024 and length 100, channel 1 is
  // samples 1024 to 1123.
  return {samples_.data() + index * frameCapacity_, frameLength_};
}

std::span<const float> PCMBuffer::channel(std::size_t index) const noexcept {
  if (storage_ != Storage::float32) return {};
  return {samples_.data() + index * frameCapacity_, frameLength_};
}

std::span<std::int16_t> PCMBuffer::channel16(std::size_t index) noexcept {
  if (storage_ != Storage::int16) return {};
  return {samples16_.data() + index * frameCapacity_, frameLength_};
}

std::span<const std::int16_t> PCMBuffer::channel16(std::size_t index) const noexcept {
  if (storage_ != Storage::int16) return {};
  return {samples16_.data() + index * frameCapacity_, frameLength_};
}

} // namespace zemtrio
