#pragma once

#include "platform/audio/AudioFormat.h"
#include "platform/audio/PCMBuffer.h"
#include "platform/audiofile/AudioFileDecoding.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>

namespace zemtrio {

// Reads an audio file (m4a, wav, caf and whatever else FFmpeg decodes) as non-interleaved float, sample-exact:
// the encoder priming and padding that compressed files mark (the edit list of an m4a) are left out, so a
// file written with N frames reads back as N frames. FFmpeg is loaded with the first file (AudioFileCodecs).
// One thread at a time.
class AudioFileReader {
public:
  // Throws PlatformError when the file is missing, unreadable, truncated at its index, or holds no audio, or
  // when FFmpeg cannot be loaded.
  explicit AudioFileReader(const std::filesystem::path& path);
  ~AudioFileReader();
  AudioFileReader(AudioFileReader&&) noexcept;
  AudioFileReader& operator=(AudioFileReader&&) noexcept;

  // Frames in the file.
  std::int64_t length() const noexcept;
  const AudioFormat& processingFormat() const noexcept;

  // Where the next read starts, 0 to length().
  std::int64_t framePosition() const noexcept;
  void setFramePosition(std::int64_t frame);

  // Reads min(frameCount, the buffer's capacity, the frames left) frames into the start of `buffer`, which
  // must be in the processing format; sets and returns its frame length (0 at the end). Throws PlatformError
  // when the data ends before the length the file declares, or cannot be decoded.
  std::size_t read(PCMBuffer& buffer, std::size_t frameCount);
  // The whole file, in a buffer of exactly length() frames.
  PCMBuffer readAll();

private:
  std::unique_ptr<AudioFileDecoding> decoding_;
};

} // namespace zemtrio
