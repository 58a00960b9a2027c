/*
 * Keeps the channels one after another in a single allocation, with each channel() view covering
 * only the current frame length.
 */
#include "platform/audio/PCMBuffer.h"

#include <algorithm>

namespace zemtrio {

PCMBuffer::PCMBuffer(const AudioFormat& format, std::size_t frameCapacity)
    : format_(format), frameCapacity_(frameCapacity), samples_(format.channelCount * frameCapacity) {}

void PCMBuffer::setFrameLength(std::size_t frames) noexcept { frameLength_ = std::min(frames, frameCapacity_); }

std::span<float> PCMBuffer::channel(std::size_t index) noexcept {
  // Channels lie frameCapacity_ apart whatever the length: with capacity 512, channel 1 starts at
  // sample 512.
  return {samples_.data() + index * frameCapacity_, frameLength_};
}

std::span<const float> PCMBuffer::channel(std::size_t index) const noexcept {
  return {samples_.data() + index * frameCapacity_, frameLength_};
}

} // namespace zemtrio
