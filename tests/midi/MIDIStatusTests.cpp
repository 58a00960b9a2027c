/*
 * Checks message lengths, status byte included, and the two predicates against one table. Length 0
 * stands for no fixed length, as with 0xF0, or no status byte.
 */
#include "midi/MIDIStatus.h"

#include <gtest/gtest.h>

namespace zemtrio {

TEST(MIDIStatus, MessageLengthsFollowTheStatusByte) {
  const struct {
    std::uint8_t status;
    std::size_t length;
  } cases[] = {{0x80, 3}, {0x9F, 3}, {0xA0, 3}, {0xB5, 3}, {0xC0, 2}, {0xDF, 2}, {0xE0, 3}, {0xF1, 2},
               {0xF2, 3}, {0xF3, 2}, {0xF6, 1}, {0xF8, 1}, {0xFE, 1}, {0xF0, 0}, {0xF7, 0}, {0x40, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(MIDIStatus::messageLength(c.status), c.length) << int{c.status};
    // 0xF1 and 0xF3 are two bytes long too, but only channel messages count here.
    EXPECT_EQ(MIDIStatus::hasOneDataByte(c.status), c.length == 2 && c.status < 0xF0) << int{c.status};
    EXPECT_EQ(MIDIStatus::isChannelVoice(c.status), c.status >= 0x80 && c.status < 0xF0) << int{c.status};
  }
}

} // namespace zemtrio
