#pragma once

#include "platform/audio/AudioFormat.h"
#include "platform/audio/PCMBuffer.h"
#include "platform/audiofile/AudioFileEncoding.h"
#include "platform/audiofile/AudioFileType.h"

#include <filesystem>
#include <memory>

namespace zemtrio {

// Writes an audio file of one of the system's types from float buffers. Compressed types mark the encoder's
// priming and padding in the file, so AudioFileReader gives back exactly the frames written. FFmpeg is loaded
// with the first file (AudioFileCodecs). One thread at a time.
class AudioFileWriter {
public:
  // Creates or replaces the file. Throws PlatformError when it cannot be created, the format cannot be encoded
  // or FFmpeg cannot be loaded.
  AudioFileWriter(const std::filesystem::path& path, AudioFileType type, const AudioFormat& format);
  // Closes the file if close() was not called, ignoring failures.
  ~AudioFileWriter();
  AudioFileWriter(AudioFileWriter&&) noexcept;
  AudioFileWriter& operator=(AudioFileWriter&&) noexcept;

  // Appends the buffer's frames; the buffer must be in the writer's format. Throws PlatformError.
  void write(const PCMBuffer& buffer);
  // Encodes what is still held back and completes the file. Throws PlatformError; later writes fail.
  void close();

private:
  std::unique_ptr<AudioFileEncoding> encoding_;
};

} // namespace zemtrio
