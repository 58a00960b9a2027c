#pragma once

#include "platform/audiofile/AudioFileCodecs.h"

namespace zemtrio {

// The audio file codecs of FFmpeg: what the "zemtrio-ffmpeg" module hands out.
class FFmpegCodecs final : public AudioFileCodecs {
public:
  std::unique_ptr<AudioFileDecoding> openForReading(const std::filesystem::path& path) const override;
  std::unique_ptr<AudioFileEncoding> openForWriting(const std::filesystem::path& path, AudioFileType type,
                                                    const AudioFormat& format) const override;
  PCMBuffer resampled(const PCMBuffer& buffer, double sampleRate) const override;
};

} // namespace zemtrio
