/*
 * Picks MIDI or audio playback; a stored audio choice yields to missing stems.
 */
#include "loops/SavedLoop.h"

namespace zemtrio {

LoopPlaybackSource SavedLoop::effectivePlaybackSource() const {
  if (!audioStems || audioStems->empty()) return LoopPlaybackSource::midi;
  return playbackSource.value_or(LoopPlaybackSource::audio);
}

} // namespace zemtrio
