/*
 * Assembles a MIDI file in memory from finished track data, writing the numbers of the header and
 * chunks with the highest byte first. The tracks' contents are copied unchecked.
 */
#include "midi/StandardMIDIFile.h"

#include <limits>
#include <stdexcept>

namespace zemtrio {

namespace {

// Writes the lowest byteCount bytes of the value: 480 in two bytes gives 0x01 0xE0.
void appendBigEndian(std::vector<std::uint8_t>& out, std::uint64_t value, int byteCount) {
  for (int shift = 8 * (byteCount - 1); shift >= 0; shift -= 8)
    out.push_back(static_cast<std::uint8_t>(value >> shift));
}

} // namespace

std::vector<std::uint8_t> standardMIDIFile(std::uint16_t format, std::uint16_t ticksPerQuarterNote,
                                           const std::vector<std::vector<std::uint8_t>>& tracks) {
  if (tracks.size() > std::numeric_limits<std::uint16_t>::max())
    throw std::out_of_range("more tracks than a MIDI file holds");
  std::vector<std::uint8_t> file = {'M', 'T', 'h', 'd'};
  // The header's length: three fields of two bytes each.
  appendBigEndian(file, 6, 4);
  appendBigEndian(file, format, 2);
  appendBigEndian(file, tracks.size(), 2);
  appendBigEndian(file, ticksPerQuarterNote, 2);
  for (const auto& track : tracks) {
    // The chunk's length field has four bytes, so a larger size would be cut off.
    if (track.size() > std::numeric_limits<std::uint32_t>::max()) throw std::out_of_range("a MIDI track beyond 4 GiB");
    file.insert(file.end(), {'M', 'T', 'r', 'k'});
    appendBigEndian(file, track.size(), 4);
    file.insert(file.end(), track.begin(), track.end());
  }
  return file;
}

} // namespace zemtrio
