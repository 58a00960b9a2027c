/*
 * Checks how a short MIDI 1.0 message is packed into one 32-bit word.
 */
#include "platform/midi/UniversalMIDIPacket.h"

#include <gtest/gtest.h>

namespace zemtrio {

TEST(UniversalMIDIPacket, MIDI1MessagesBecomeOneWordOfGroupZero) {
  const struct {
    MIDIShortMessage message;
    std::uint32_t word;
  } cases[] = {
      {{{0x90, 60, 100}, 3}, 0x20903C64}, {{{0x8F, 1, 2}, 3}, 0x208F0102}, {{{0xC3, 7, 0}, 2}, 0x20C30700},
      {{{0xF8, 0, 0}, 1}, 0x10F80000},    {{{0xF2, 1, 2}, 3}, 0x10F20102},
  };
  for (const auto& c : cases) EXPECT_EQ(UniversalMIDIPacket::word(c.message), c.word) << std::hex << c.word;
}

} // namespace zemtrio
