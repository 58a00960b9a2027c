#pragma once

#include "platform/audio/AudioFormat.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace zemtrio {

// Audio in memory: one contiguous run of samples per channel (non-interleaved), held as 32-bit floats or, for
// recordings kept at rest (the piano's notes), as 16-bit integers read scaled by 1/32768 (PCM16). `frameCapacity`
// frames are allocated, the first `frameLength` hold audio. Reading samples is noexcept and allocation-free, so the
// audio thread may do it.
class PCMBuffer {
public:
  enum class Storage { float32, int16 };

  // Silent, with frame length 0.
  PCMBuffer(const AudioFormat& format, std::size_t frameCapacity, Storage storage = Storage::float32);

  const AudioFormat& format() const noexcept { return format_; }
  Storage storage() const noexcept { return storage_; }
  std::size_t frameCapacity() const noexcept { return frameCapacity_; }
  std::size_t frameLength() const noexcept { return frameLength_; }
  // Limited to the capacity.
  void setFrameLength(std::size_t frames) noexcept;

  // The `frameLength` samples of channel `index` (< channel count); empty in a 16-bit buffer.
  std::span<float> channel(std::size_t index) noexcept;
  std::span<const float> channel(std::size_t index) const noexcept;
  // The same of a 16-bit buffer; empty in a float one.
  std::span<std::int16_t> channel16(std::size_t index) noexcept;
  std::span<const std::int16_t> channel16(std::size_t index) const noexcept;

private:
  AudioFormat format_;
  Storage storage_;
  std::size_t frameCapacity_;
  std::size_t frameLength_ = 0;
  std::vector<float> samples_;
  std::vector<std::int16_t> samples16_;
};

} // namespace zemtrio
