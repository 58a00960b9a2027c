#pragma once

#include "platform/audio/AudioFormat.h"
#include "platform/audio/PCMBuffer.h"
#include "platform/audiofile/AudioFileDecoding.h"
#include "platform/audiofile/AudioFileEncoding.h"
#include "platform/audiofile/AudioFileType.h"

#include <filesystem>
#include <memory>

namespace zemtrio {

// What reads, writes and resamples audio: FFmpeg, in a module of its own ("zemtrio-ffmpeg") that is loaded, with
// FFmpeg's libraries, on first use, so that a program that never touches an audio file never pays for them.
class AudioFileCodecs {
public:
  // The name of the module's entry function: `const AudioFileCodecs* zemtrioAudioFileCodecs()`.
  static constexpr const char* moduleName = "zemtrio-ffmpeg";
  static constexpr const char* entryName = "zemtrioAudioFileCodecs";

  virtual ~AudioFileCodecs() = default;

  // Both throw PlatformError (domain "ZemtrioAudioFile") for a file that cannot be opened or a format that
  // cannot be written.
  virtual std::unique_ptr<AudioFileDecoding> openForReading(const std::filesystem::path& path) const = 0;
  virtual std::unique_ptr<AudioFileEncoding> openForWriting(const std::filesystem::path& path, AudioFileType type,
                                                            const AudioFormat& format) const = 0;
  // `buffer` converted to `sampleRate` by a band-limited resampler, as long in time (to the nearest frame), the
  // first frame at the time of the first. Both rates must be whole numbers of hertz; throws PlatformError
  // (domain "ZemtrioAudioFile") otherwise.
  virtual PCMBuffer resampled(const PCMBuffer& buffer, double sampleRate) const = 0;
  // Whether resampled() takes `sampleRate`: a whole number of hertz up to 768 kHz.
  static bool canResample(double sampleRate) noexcept;

  // The codecs of the module, loaded on the first call from any thread. Throws PlatformError when the module
  // or FFmpeg's libraries cannot be loaded; a later call tries again.
  static const AudioFileCodecs& loaded();
};

} // namespace zemtrio
