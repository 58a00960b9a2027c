#pragma once

#include "platform/audiofile/AudioFileEncoding.h"
#include "platform/audiofile/AudioFileType.h"
#include "platform/audiofile/ffmpeg/FFmpeg.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace zemtrio {

// Writes an audio file of one of the system's types from float buffers. Compressed types mark the encoder's
// priming and padding in the file, so FFmpegFileDecoder gives back exactly the frames written.
class FFmpegFileEncoder final : public AudioFileEncoding {
public:
  // Creates or replaces the file. Throws PlatformError when it cannot be created or the format cannot be encoded.
  FFmpegFileEncoder(const std::filesystem::path& path, AudioFileType type, const AudioFormat& audioFormat);
  ~FFmpegFileEncoder() override;

  // Appends the buffer's frames; the buffer must be in the writer's format. Throws PlatformError.
  void write(const PCMBuffer& buffer) override;
  // Encodes what is still held back and completes the file. Throws PlatformError; later writes fail.
  void close() override;

private:
  struct Settings {
    const char* muxer;
    AVCodecID codec;
    std::int64_t bitRate;
    // FFmpeg's AAC coder, named so that its default can never change under us: "twoloop" (bench/bounce-coders.sh
    // measures it against "fast", which is a quarter quicker and 3-6 dB noisier).
    const char* aacCoder;
    // What the samples keep when the encoder takes integers (FLAC); 0 for the encoder's own choice.
    int bitsPerSample;
  };

  static Settings settings(AudioFileType type);
  void openCodec(const Settings& chosen, int sampleRate);
  void openFile(const std::filesystem::path& path, AudioFileType type, int sampleRate);
  void stage(const PCMBuffer& buffer, std::size_t offset, int count);
  void encode(const AVFrame* pending);

  std::string action_;
  AudioFormat format_;
  FFmpeg::Output output_;
  AVStream* stream_ = nullptr;
  FFmpeg::Codec codec_;
  FFmpeg::Frame frame_{av_frame_alloc()};
  FFmpeg::Packet packet_{av_packet_alloc()};
  int frameSize_ = 0;
  int filled_ = 0;           // frames waiting in `frame_`
  std::int64_t written_ = 0; // frames handed to the encoder
  bool closed_ = false;
};

} // namespace zemtrio
