#include "midi/HeldNotes.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace zemtrio {

namespace {

MIDIMessage message(std::uint8_t status, std::uint8_t data1, std::uint8_t data2) { return {0, status, data1, data2}; }

} // namespace

// A key is a note on a channel; a note-on of velocity 0 lets it go; other messages are not taken.
TEST(HeldNotes, NoteMessagesPressAndReleaseKeysByChannelAndNote) {
  HeldNotes held;
  EXPECT_TRUE(held.take(message(0x90, 60, 100)));
  EXPECT_TRUE(held.take(message(0x91, 60, 90)));
  EXPECT_TRUE(held.take(message(0x90, 64, 80)));
  EXPECT_FALSE(held.take(message(0xB0, 64, 127))) << "the pedal is no key";
  EXPECT_FALSE(held.take(message(0xE0, 0, 64)));
  EXPECT_EQ(held.notes(), (std::set<int>{60, 64}));
  EXPECT_EQ(held.keys(), (std::set<HeldKey>{{0, 60}, {0, 64}, {1, 60}}));

  EXPECT_TRUE(held.take(message(0x80, 60, 0)));
  EXPECT_EQ(held.notes(), (std::set<int>{60, 64})) << "still held on channel 2";
  EXPECT_TRUE(held.take(message(0x91, 60, 0)));
  EXPECT_TRUE(held.take(message(0x80, 72, 0))) << "a release of a key not held changes nothing";
  EXPECT_EQ(held.keys(), (std::set<HeldKey>{{0, 64}}));
  held.clear();
  EXPECT_TRUE(held.empty());
}

} // namespace zemtrio
