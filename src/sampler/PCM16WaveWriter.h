#pragma once

#include "platform/audio/AudioFormat.h"
#include "platform/audio/PCMBuffer.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

namespace zemtrio {

// Writes a RIFF WAVE file of 16-bit PCM from float buffers, for bounces that players and editors open
// everywhere (AudioFileWriter writes 32-bit float WAV). Samples are clipped to full scale and rounded to the
// nearest step; no dither, so the same audio always gives the same file. One thread at a time.
class PCM16WaveWriter {
public:
  // Creates or replaces the file. Throws PlatformError when it cannot be created or the format has no whole
  // sample rate or too many channels.
  PCM16WaveWriter(const std::filesystem::path& path, const AudioFormat& format);

  // Appends the buffer's frames; the buffer must be in the writer's format. Throws PlatformError, also when the
  // file would outgrow the 4 GiB that WAVE sizes can say.
  void write(const PCMBuffer& buffer);
  // Completes the header. Throws PlatformError; a file left without close() has no valid header.
  void close();

private:
  void writeHeader();
  // Throws for a stream that has failed, with the system's reason.
  void check() const;
  [[noreturn]] void fail(int code) const;

  std::filesystem::path path_;
  AudioFormat format_;
  std::ofstream file_;
  std::uint64_t dataBytes_ = 0;
  std::vector<std::int16_t> steps_; // one channel of one buffer, quantized
  std::vector<char> staging_;       // interleaved little-endian samples of one buffer
};

} // namespace zemtrio
