#pragma once

#include "platform/audio/AudioFormat.h"
#include "platform/audio/PCMBuffer.h"
#include "sampler/DecodedSampleCache.h"
#include "sampler/NoteSample.h"

#include <filesystem>
#include <memory>

namespace zemtrio {

// The piano's notes through the decoded sample cache, as `render` and the app's engine both load them: each
// converted once from its recording to the rate it plays at (as PianoBankLoader::atRate converts) and kept so in
// the cache, so that what plays and what is rendered are the same frames, and a start with a warm cache decodes
// nothing. Any thread, several at once.
namespace CachedPianoNotes {

// The recordings' format: middle C's, from its entry when the cache holds one; 44.1 kHz stereo when it does not
// read.
AudioFormat recordedFormat(const DecodedSampleCache& cache, const std::filesystem::path& samples);
// One note at `sampleRate`. Throws PlatformError when its recording cannot be used (PianoBankLoader::load) or is
// not in the `recorded` channels; nothing for frames the renderer cannot read.
std::shared_ptr<const NoteSample> sample(const DecodedSampleCache& cache, const std::filesystem::path& samples,
                                         int midi, const AudioFormat& recorded, double sampleRate);
// The same note as a buffer for the engine's players (NoteSample::buffer).
std::shared_ptr<const PCMBuffer> buffer(const DecodedSampleCache& cache, const std::filesystem::path& samples, int midi,
                                        const AudioFormat& recorded, double sampleRate);

} // namespace CachedPianoNotes

} // namespace zemtrio
