/*
 * Fetches the codec object through the module's entry function on first use and shares that one
 * reference with every later caller, turning a failed load into a PlatformError.
 */
#include "platform/audiofile/AudioFileCodecs.h"

#include "platform/runtime/PlatformError.h"
#include "platform/runtime/SharedModule.h"

#include <cmath>
#include <stdexcept>

namespace zemtrio {

namespace {

const AudioFileCodecs& load() {
  try {
    using Entry = const AudioFileCodecs* (*)();
    return *reinterpret_cast<Entry>(SharedModule::entry(AudioFileCodecs::moduleName, AudioFileCodecs::entryName))();
  } catch (const std::runtime_error& error) {
    throw PlatformError(PlatformError::audioFileDomain, -1,
                        std::string("Audio files need FFmpeg (libavformat, libavcodec and libswresample), which "
                                    "could not be loaded: ") +
                            error.what());
  }
}

} // namespace

bool AudioFileCodecs::canResample(double sampleRate) noexcept {
  // NaN fails the comparisons, and 44100.5 fails because its floor is 44100; the upper limit also
  // lets callers cast an accepted rate to int exactly.
  return sampleRate >= 1 && sampleRate <= 768'000 && std::floor(sampleRate) == sampleRate;
}

// A static initialiser that throws runs again on the next call.
const AudioFileCodecs& AudioFileCodecs::loaded() {
  static const AudioFileCodecs& codecs = load();
  return codecs;
}

} // namespace zemtrio
