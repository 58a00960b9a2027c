#pragma once

#include "platform/audio/AudioFormat.h"

#include <cstddef>
#include <span>
#include <vector>

namespace zemtrio {

// Audio in memory: one contiguous run of floats per channel (non-interleaved). `frameCapacity` frames are
// allocated, the first `frameLength` hold audio. Reading samples is noexcept and allocation-free, so the
// audio thread may do it.
class PCMBuffer {
public:
  // Silent, with frame length 0.
  PCMBuffer(const AudioFormat& format, std::size_t frameCapacity);

  const AudioFormat& format() const noexcept { return format_; }
  std::size_t frameCapacity() const noexcept { return frameCapacity_; }
  std::size_t frameLength() const noexcept { return frameLength_; }
  // Limited to the capacity.
  void setFrameLength(std::size_t frames) noexcept;

  // The `frameLength` samples of channel `index` (< channel count).
  std::span<float> channel(std::size_t index) noexcept;
  std::span<const float> channel(std::size_t index) const noexcept;

private:
  AudioFormat format_;
  std::size_t frameCapacity_;
  std::size_t frameLength_ = 0;
  std::vector<float> samples_;
};

} // namespace zemtrio
