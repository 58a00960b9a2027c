#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace zemtrio {

// Piano accompaniment style of progression playback; with its stored raw texts and display labels.
enum class PianoPlayStyle { block, arpeggio, leftHand, bass, blockArpeggio, blockArpeggioTwo, blockArpeggioThree };

// Every case, in the order pickers list them.
inline constexpr std::array<PianoPlayStyle, 7> allPianoPlayStyles = {PianoPlayStyle::block,
                                                                     PianoPlayStyle::arpeggio,
                                                                     PianoPlayStyle::leftHand,
                                                                     PianoPlayStyle::bass,
                                                                     PianoPlayStyle::blockArpeggio,
                                                                     PianoPlayStyle::blockArpeggioTwo,
                                                                     PianoPlayStyle::blockArpeggioThree};

// The stored raw text, equal to the case name.
std::string_view toString(PianoPlayStyle value);
// The case whose raw text is exactly the given text; nothing for any other text.
std::optional<PianoPlayStyle> pianoPlayStyleFromString(std::string_view text);
// The display label shown by the settings sheet.
std::string_view label(PianoPlayStyle value);

} // namespace zemtrio
