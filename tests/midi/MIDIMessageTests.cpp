/*
 * Checks that a message works out its kind from its bytes, so a note-on with velocity 0 is a
 * note-off, and that equality covers the first field as well.
 */
#include "midi/MIDIMessage.h"

#include <gtest/gtest.h>

namespace zemtrio {

TEST(MIDIMessage, KindComesFromItsBytes) {
  EXPECT_EQ((MIDIMessage{5, 0x91, 60, 100}.kind()), MIDIMessageKind::noteOn);
  EXPECT_EQ((MIDIMessage{5, 0x91, 60, 0}.kind()), MIDIMessageKind::noteOff);
  EXPECT_EQ((MIDIMessage{0, 0xB0, 64, 127}.kind()), MIDIMessageKind::controlChange);
}

TEST(MIDIMessage, EqualFieldByField) {
  const MIDIMessage message{42, 0x90, 60, 100};
  EXPECT_EQ(message, (MIDIMessage{42, 0x90, 60, 100}));
  EXPECT_NE(message, (MIDIMessage{43, 0x90, 60, 100}));
  EXPECT_NE(message, (MIDIMessage{42, 0x90, 60, 99}));
}

} // namespace zemtrio
