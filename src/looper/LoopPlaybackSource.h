#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace zemtrio {

// What plays a loop that has audio: the recorded stems or the MIDI events.
enum class LoopPlaybackSource { audio, midi };

inline constexpr std::array<LoopPlaybackSource, 2> allLoopPlaybackSources = {LoopPlaybackSource::audio,
                                                                             LoopPlaybackSource::midi};

std::string_view toString(LoopPlaybackSource source);
std::optional<LoopPlaybackSource> loopPlaybackSourceFromString(std::string_view text);

} // namespace zemtrio
