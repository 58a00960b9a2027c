/*
 * Makes a fresh decoder or encoder for each file opened and passes resampling on to a free
 * function, keeping no state of its own.
 */
#include "platform/audiofile/ffmpeg/FFmpegCodecs.h"

#include "platform/audiofile/ffmpeg/FFmpegBufferResampling.h"
#include "platform/audiofile/ffmpeg/FFmpegFileDecoder.h"
#include "platform/audiofile/ffmpeg/FFmpegFileEncoder.h"

namespace zemtrio {

std::unique_ptr<AudioFileDecoding> FFmpegCodecs::openForReading(const std::filesystem::path& path) const {
  return std::make_unique<FFmpegFileDecoder>(path);
}

std::unique_ptr<AudioFileEncoding> FFmpegCodecs::openForWriting(const std::filesystem::path& path, AudioFileType type,
                                                                const AudioFormat& format) const {
  return std::make_unique<FFmpegFileEncoder>(path, type, format);
}

PCMBuffer FFmpegCodecs::resampled(const PCMBuffer& buffer, double sampleRate) const {
  // The decoder and encoder constructors silence the log themselves; resampling builds neither, so
  // it has to be done here.
  FFmpeg::silenceLog();
  return FFmpegBufferResampling::resampled(buffer, sampleRate);
}

} // namespace zemtrio
