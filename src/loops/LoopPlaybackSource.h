#pragma once

#include "core/EnumTable.h"

#include <array>
#include <optional>
#include <string_view>

namespace zemtrio {

// What plays a loop that has audio: the recorded stems or the MIDI events.
enum class LoopPlaybackSource { audio, midi };

inline constexpr EnumTable<LoopPlaybackSource, 2> loopPlaybackSourceTexts{{{
    {LoopPlaybackSource::audio, "audio"},
    {LoopPlaybackSource::midi, "midi"},
}}};

// Every case, in the order pickers list them.
inline constexpr std::array<LoopPlaybackSource, 2> allLoopPlaybackSources = loopPlaybackSourceTexts.all();

// The stored raw text.
inline std::string_view toString(LoopPlaybackSource value) { return loopPlaybackSourceTexts.text(value); }
// The case whose raw text is exactly the given text; nothing for any other text.
inline std::optional<LoopPlaybackSource> loopPlaybackSourceFromString(std::string_view text) {
  return loopPlaybackSourceTexts.parse(text);
}

} // namespace zemtrio
