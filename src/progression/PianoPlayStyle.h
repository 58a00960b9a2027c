#pragma once

#include "core/EnumTable.h"

#include <array>
#include <optional>
#include <string_view>

namespace zemtrio {

// Piano accompaniment style of progression playback; with its stored raw texts and display labels.
enum class PianoPlayStyle { block, arpeggio, leftHand, bass, blockArpeggio, blockArpeggioTwo, blockArpeggioThree };

inline constexpr EnumTable<PianoPlayStyle, 7> pianoPlayStyleTexts{{{
    {PianoPlayStyle::block, "block", "Block"},
    {PianoPlayStyle::arpeggio, "arpeggio", "Arpeggio"},
    {PianoPlayStyle::leftHand, "leftHand", "Left hand"},
    {PianoPlayStyle::bass, "bass", "Bass + chord"},
    {PianoPlayStyle::blockArpeggio, "blockArpeggio", "Block + arpeggio"},
    {PianoPlayStyle::blockArpeggioTwo, "blockArpeggioTwo", "Block + pattern 2"},
    {PianoPlayStyle::blockArpeggioThree, "blockArpeggioThree", "Block + pattern 3"},
}}};

// Every case, in the order pickers list them.
inline constexpr std::array<PianoPlayStyle, 7> allPianoPlayStyles = pianoPlayStyleTexts.all();

// The stored raw text.
inline std::string_view toString(PianoPlayStyle value) { return pianoPlayStyleTexts.text(value); }
// The case whose raw text is exactly the given text; nothing for any other text.
inline std::optional<PianoPlayStyle> pianoPlayStyleFromString(std::string_view text) {
  return pianoPlayStyleTexts.parse(text);
}
// The display label pickers show.
inline std::string_view label(PianoPlayStyle value) { return pianoPlayStyleTexts.label(value); }

} // namespace zemtrio
