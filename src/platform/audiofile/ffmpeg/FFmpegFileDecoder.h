#pragma once

#include "platform/audiofile/AudioFileDecoding.h"
#include "platform/audiofile/ffmpeg/FFmpeg.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace zemtrio {

// Reads an audio file (m4a, wav, caf and whatever else FFmpeg decodes) as non-interleaved float, sample-exact:
// the encoder priming and padding that compressed files mark (the edit list of an m4a) are left out, so a file
// written with N frames reads back as N frames.
class FFmpegFileDecoder final : public AudioFileDecoding {
public:
  // Throws PlatformError when the file is missing, unreadable, truncated at its index, or holds no audio.
  explicit FFmpegFileDecoder(const std::filesystem::path& path);

  std::int64_t length() const noexcept override { return length_; }
  const AudioFormat& processingFormat() const noexcept override { return format_; }
  std::int64_t framePosition() const noexcept override { return position_; }
  void setFramePosition(std::int64_t frame) override;
  // Throws PlatformError when the data ends before the length the file declares, or cannot be decoded.
  std::size_t read(PCMBuffer& buffer, std::size_t frameCount) override;

private:
  // Throws when `result` is an FFmpeg error: "Could not <doing> the audio file “name”: reason."
  void check(int result, const char* doing) const;
  void openInput(const std::filesystem::path& path);
  void openCodec();
  std::int64_t frames(std::int64_t timestamp) const;
  bool decodeNextFrame();
  void keepFrame();
  std::size_t pendingFrames() const { return decoded_.frameLength() - decodedOffset_; }
  void seek(std::int64_t target);

  std::string name_;
  FFmpeg::Input input_;
  AVStream* stream_ = nullptr;
  FFmpeg::Codec codec_;
  FFmpeg::Resampler converter_;
  FFmpeg::Packet packet_{av_packet_alloc()};
  FFmpeg::Frame frame_{av_frame_alloc()};
  AudioFormat format_;
  std::int64_t length_ = 0;
  std::int64_t seekPreroll_ = 0;

  std::int64_t position_ = 0;     // the next frame read() delivers
  PCMBuffer decoded_{{}, 0};      // the last decoded frame, converted
  std::int64_t decodedStart_ = 0; // the file frame of decoded's first sample
  std::size_t decodedOffset_ = 0; // decoded's first sample not yet delivered
  bool flushing_ = false;         // the demuxer is at its end and the decoder is being drained
  std::vector<std::uint8_t*> channelPointers_;
};

} // namespace zemtrio
