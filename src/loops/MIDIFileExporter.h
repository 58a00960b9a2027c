#pragma once

#include "loops/SavedLoop.h"

#include <cstdint>
#include <vector>

namespace zemtrio {

// Writes a loop as a format-1 Standard MIDI File at 480 ticks per quarter note: a conductor track with the
// loop's name, tempo and meter, then one track per layer (muted ones too). Every track ends at the loop length.
namespace MIDIFileExporter {

inline constexpr int ticksPerQuarterNote = 480;

// Throws ExportError. Events that are not channel messages with 7-bit data bytes cannot be written and are
// left out.
std::vector<std::uint8_t> data(const SavedLoop& loop);

} // namespace MIDIFileExporter

} // namespace zemtrio
