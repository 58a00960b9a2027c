#pragma once

#include "sampler/NoteSample.h"

#include <cstdint>
#include <filesystem>
#include <memory>

namespace zemtrio {

// A decoded recording read in place from a file of the decoded sample cache (DecodedSampleFile), which it keeps
// mapped: loading costs no decoding and no copy.
class MappedNoteSample final : public NoteSample {
public:
  // Nothing for a file that is missing, not a regular file, over a gigabyte, of another layout or recording, of a
  // size its header does not give, with values the renderer cannot read (BufferedNoteSample's rules), or whose
  // frames are damaged.
  static std::shared_ptr<const MappedNoteSample> open(const std::filesystem::path& file,
                                                             std::uint64_t recordingHash);
  ~MappedNoteSample() override;
  MappedNoteSample(const MappedNoteSample&) = delete;
  MappedNoteSample& operator=(const MappedNoteSample&) = delete;

  std::size_t frameCount() const noexcept override { return frameCount_; }
  double sampleRate() const noexcept override { return sampleRate_; }
  std::size_t channelCount() const noexcept override { return channelCount_; }
  PCMBuffer::Storage storage() const noexcept override { return PCMBuffer::Storage::int16; }
  std::span<const float> channel(std::size_t) const noexcept override { return {}; }
  std::span<const std::int16_t> channel16(std::size_t index) const noexcept override {
    return {frames_ + index * frameCount_, frameCount_};
  }
  // A copy: a file's pages are the system's to drop and read again (a fault the audio thread must not take), and
  // a file cut short while mapped would stop whoever reads past its end.
  std::shared_ptr<const PCMBuffer> buffer() const override;

private:
  MappedNoteSample(void* mapping, std::size_t mappedBytes, double sampleRate, std::size_t channelCount,
                          std::size_t frameCount);

  void* mapping_;
  std::size_t mappedBytes_;
  const std::int16_t* frames_;
  double sampleRate_;
  std::size_t channelCount_;
  std::size_t frameCount_;
};

} // namespace zemtrio
