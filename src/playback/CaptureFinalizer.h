#pragma once

#include "playback/FinishedCapture.h"

#include "loops/AudioStemReference.h"
#include "platform/runtime/PlatformError.h"

#include <filesystem>

namespace zemtrio {

// Turns a raw recording into a layer's stem: exactly one loop long from the attack nearest loop time zero, the
// sound ringing past the loop's end cross-faded into its start, padded with silence when the recording stopped
// early, encoded as AAC under a staged name and then moved to "Loops/<loop id>/<layer id>.m4a" under the store
// root. The raw file is deleted once the stem is there.
//
// Threads: any but the audio thread; it touches only the files.
namespace CaptureFinalizer {

inline const PlatformError recordedAudioEmpty{PlatformError::audioDomain, 2, "Recorded audio was empty."};
inline const PlatformError notAligned{PlatformError::audioDomain, 3, "Recorded audio could not be aligned."};
inline const PlatformError crossfadeBuffers{PlatformError::audioDomain, 5,
                                            "Could not allocate loop crossfade buffers."};

// `fineAdjustmentMilliseconds` moves the expected start later in the recording. Throws those errors, or the audio
// file's when the raw file cannot be read or the stem cannot be written (then no stem is left under its name).
AudioStemReference finalize(const FinishedCapture& capture, double logicalDuration, double fineAdjustmentMilliseconds,
                            const std::filesystem::path& storeRoot);

} // namespace CaptureFinalizer

} // namespace zemtrio
