#pragma once

#include "sampler/NoteSample.h"

#include "platform/audio/PCMBuffer.h"

#include <memory>

namespace zemtrio {

// A sample over a decoded buffer, which it keeps alive; its channels are read in place.
class BufferedNoteSample final : public NoteSample {
public:
  // Nothing for a buffer the renderer cannot read: none, no channels, a sample rate that is not a
  // positive number, or 2^31 frames or more (the renderer's fixed-point position). PCMBuffer is never
  // interleaved, so that case cannot arise here.
  static std::shared_ptr<const BufferedNoteSample> make(std::shared_ptr<const PCMBuffer> buffer);

  std::size_t frameCount() const noexcept override { return buffer_->frameLength(); }
  double sampleRate() const noexcept override { return buffer_->format().sampleRate; }
  std::size_t channelCount() const noexcept override { return buffer_->format().channelCount; }
  PCMBuffer::Storage storage() const noexcept override { return buffer_->storage(); }
  std::span<const float> channel(std::size_t index) const noexcept override { return buffer_->channel(index); }
  std::span<const std::int16_t> channel16(std::size_t index) const noexcept override {
    return buffer_->channel16(index);
  }
  std::shared_ptr<const PCMBuffer> buffer() const override { return buffer_; }

private:
  explicit BufferedNoteSample(std::shared_ptr<const PCMBuffer> buffer) : buffer_(std::move(buffer)) {}

  std::shared_ptr<const PCMBuffer> buffer_;
};

} // namespace zemtrio
