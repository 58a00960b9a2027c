#pragma once

#include "platform/audio/PCMBuffer.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace zemtrio {

// One recorded note as the PCM renderer reads it: non-interleaved channels at the recording's own rate, held as
// 32-bit floats or as 16-bit integers (PCM16). Shared between banks and voices through std::shared_ptr; reading is
// noexcept and never copies.
class NoteSample {
public:
  virtual ~NoteSample() = default;

  virtual std::size_t frameCount() const noexcept = 0;
  // Frames per second of the recording.
  virtual double sampleRate() const noexcept = 0;
  // At least 1.
  virtual std::size_t channelCount() const noexcept = 0;
  virtual PCMBuffer::Storage storage() const noexcept = 0;
  // The frameCount() samples of channel `index` (< channelCount()) of a float sample; empty in a 16-bit one.
  virtual std::span<const float> channel(std::size_t index) const noexcept = 0;
  // The same of a 16-bit sample; empty in a float one.
  virtual std::span<const std::int16_t> channel16(std::size_t index) const noexcept = 0;
  // The frames as a buffer for the audio graph's players: the sample's own, or a copy of frames it reads in place.
  virtual std::shared_ptr<const PCMBuffer> buffer() const = 0;

protected:
  NoteSample() = default;
  NoteSample(const NoteSample&) = default;
  NoteSample& operator=(const NoteSample&) = default;
};

} // namespace zemtrio
