#pragma once

#include "platform/audio/AudioFormat.h"
#include "platform/audio/PCMBuffer.h"

#include <cstddef>
#include <cstdint>

namespace zemtrio {

// One audio file open for reading, as the codec module reads it (AudioFileReader is how the rest of the system
// uses it). One thread at a time.
class AudioFileDecoding {
public:
  virtual ~AudioFileDecoding() = default;

  virtual std::int64_t length() const noexcept = 0;
  virtual const AudioFormat& processingFormat() const noexcept = 0;
  virtual std::int64_t framePosition() const noexcept = 0;
  virtual void setFramePosition(std::int64_t frame) = 0;
  virtual std::size_t read(PCMBuffer& buffer, std::size_t frameCount) = 0;
};

} // namespace zemtrio
