#pragma once

#include <cstdint>
#include <vector>

namespace zemtrio {

// The bytes of a Standard MIDI File: the header, then one chunk per track's data.
// Throws std::out_of_range for more than 65,535 tracks or a track beyond 4 GiB.
std::vector<std::uint8_t> standardMIDIFile(std::uint16_t format, std::uint16_t ticksPerQuarterNote,
                                           const std::vector<std::vector<std::uint8_t>>& tracks);

} // namespace zemtrio
