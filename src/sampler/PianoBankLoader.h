#pragma once

#include "platform/audio/AudioFormat.h"
#include "platform/audio/PCMBuffer.h"
#include "platform/runtime/Executor.h"
#include "sampler/PianoBank.h"
#include "sampler/PianoDecoder.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <thread>

namespace zemtrio {

// Decodes the 88 piano samples of a samples folder in the background, one thread per core, and hands the
// bank to a completion on an executor.
class PianoBankLoader {
public:
  using Completion = std::function<void(PianoBank)>;
  // One note's sample; called on the loader's threads, several at once. Whatever it throws makes the note a
  // failure of the bank.
  using Decoder = std::function<std::shared_ptr<const PCMBuffer>(int midi)>;

  // Starts at once and returns. Every sample must be in `format`. `completion` is posted to `executor`
  // when all files are done, unless the loader is destroyed first; the executor must outlive the loader.
  PianoBankLoader(std::filesystem::path samples, AudioFormat format, Executor& executor, Completion completion);
  // The same with another way to decode each note.
  PianoBankLoader(Decoder decode, Executor& executor, Completion completion);
  // Stops between files and waits for the threads.
  ~PianoBankLoader() = default;
  PianoBankLoader(const PianoBankLoader&) = delete;
  PianoBankLoader& operator=(const PianoBankLoader&) = delete;

  // The format to load in: that of middle C's file, or 44.1 kHz stereo when it does not open.
  static AudioFormat pianoFormat(const std::filesystem::path& samples);
  // Throws the piano's error for a sample of `file` in another format than the piano's.
  static void requireFormat(const std::filesystem::path& file, const AudioFormat& actual, const AudioFormat& format);
  // Each note at `sampleRate`: as `decode` gives it at that rate where it can, else as it gives it, converted once
  // (AudioFileCodecs::resampled) where it is in another rate; on the loader's threads.
  static Decoder atRate(PianoDecoder decode, double sampleRate);
  // One note's sample, decoded on the calling thread. Throws PlatformError.
  static std::shared_ptr<const PCMBuffer> load(const std::filesystem::path& samples, int midi,
                                               const AudioFormat& format);

private:
  std::jthread coordinator_;
};

} // namespace zemtrio
