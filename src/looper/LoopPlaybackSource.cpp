/*
 * Turns a playback source into its text and back, parsing by comparing the input with the text of
 * each listed case.
 */
#include "looper/LoopPlaybackSource.h"

namespace zemtrio {

std::string_view toString(LoopPlaybackSource source) { return source == LoopPlaybackSource::audio ? "audio" : "midi"; }

std::optional<LoopPlaybackSource> loopPlaybackSourceFromString(std::string_view text) {
  for (LoopPlaybackSource source : allLoopPlaybackSources)
    if (toString(source) == text) return source;
  return std::nullopt;
}

} // namespace zemtrio
