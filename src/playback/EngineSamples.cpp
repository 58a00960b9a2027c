/*
 * Builds the engine's sample sources for one folder; the format and both piano decoding functions
 * go through one shared cache object.
 */
#include "playback/EngineSamples.h"

#include "sampler/CachedPianoNotes.h"
#include "sampler/DecodedSampleCache.h"

#include <memory>

namespace zemtrio {

EngineSamples EngineSamples::fromFolder(const std::filesystem::path& folder) {
  auto cache = std::make_shared<const DecodedSampleCache>();
  const AudioFormat format = CachedPianoNotes::recordedFormat(*cache, folder);
  // Captured by value, so the decoder keeps the cache alive after this call returns.
  const PianoDecoder::DecodeAtRate atRate = [cache, folder, format](int midi, double sampleRate) {
    return CachedPianoNotes::buffer(*cache, folder, midi, format, sampleRate);
  };
  return {format, PianoDecoder([atRate, format](int midi) { return atRate(midi, format.sampleRate); }, atRate),
          [folder] { return SampleBank::ukulele(folder); }};
}

} // namespace zemtrio
