#pragma once

#include "midi/MIDIFileContents.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace zemtrio {

// Reads Standard MIDI Files of format 0 and 1 with ticks-per-quarter-note timing. Meta events other than
// tempo, time signature and track name, and system-exclusive events, are skipped.
namespace MIDIFileReader {

// Throws MIDIFileError for anything malformed or unsupported (format 2, SMPTE timing), and as soon as it has
// read more than `mostMessages` channel messages, or more tempo and time signature changes than that. Memory
// stays within that bound, whatever lengths the file declares.
MIDIFileContents read(std::span<const std::uint8_t> bytes, std::size_t mostMessages);

} // namespace MIDIFileReader

} // namespace zemtrio
