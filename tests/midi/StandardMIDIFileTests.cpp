/*
 * Checks the file layout: a 14-byte header with format, track count and division, then the tracks
 * in order, each behind an 8-byte chunk header.
 */
#include "midi/StandardMIDIFile.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace zemtrio {

using Bytes = std::vector<std::uint8_t>;

TEST(StandardMIDIFile, HeaderThenOneChunkPerTrack) {
  // The division 480 is written as 0x01 0xE0, and the empty track still gets a chunk, with length
  // 0.
  const Bytes file = standardMIDIFile(1, 480, {{0x00, 0xFF, 0x2F, 0x00}, {}});
  const Bytes expected = {'M', 'T', 'h', 'd', 0, 0, 0,    6,    0,    1,   0,   2,   0x01, 0xE0, 'M', 'T', 'r',
                          'k', 0,   0,   0,   4, 0, 0xFF, 0x2F, 0x00, 'M', 'T', 'r', 'k',  0,    0,   0,   0};
  EXPECT_EQ(file, expected);
}

TEST(StandardMIDIFile, AtMostSixtyFiveThousandTracks) {
  EXPECT_EQ(standardMIDIFile(1, 96, std::vector<Bytes>(65535)).size(), 14u + 65535 * 8);
  EXPECT_THROW(standardMIDIFile(1, 96, std::vector<Bytes>(65536)), std::out_of_range);
}

} // namespace zemtrio
