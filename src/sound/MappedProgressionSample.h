#pragma once

#include "sound/ProgressionSample.h"

#include <cstdint>
#include <filesystem>
#include <memory>

namespace zemtrio {

// A decoded recording read in place from a file of the decoded sample cache (DecodedSampleFile), which it keeps
// mapped: loading costs no decoding and no copy.
class MappedProgressionSample final : public ProgressionSample {
public:
  // Nothing for a file that is missing, of another layout or recording, of a size its header does not give,
  // with values the renderer cannot read (BufferedProgressionSample's rules), or whose frames are damaged.
  static std::shared_ptr<const MappedProgressionSample> open(const std::filesystem::path& file,
                                                             std::uint64_t recordingHash);
  ~MappedProgressionSample() override;
  MappedProgressionSample(const MappedProgressionSample&) = delete;
  MappedProgressionSample& operator=(const MappedProgressionSample&) = delete;

  std::size_t frameCount() const noexcept override { return frameCount_; }
  double sampleRate() const noexcept override { return sampleRate_; }
  std::size_t channelCount() const noexcept override { return channelCount_; }
  std::span<const float> channel(std::size_t index) const noexcept override {
    return {frames_ + index * frameCount_, frameCount_};
  }

private:
  MappedProgressionSample(void* mapping, std::size_t mappedBytes, double sampleRate, std::size_t channelCount,
                          std::size_t frameCount);

  void* mapping_;
  std::size_t mappedBytes_;
  const float* frames_;
  double sampleRate_;
  std::size_t channelCount_;
  std::size_t frameCount_;
};

} // namespace zemtrio
