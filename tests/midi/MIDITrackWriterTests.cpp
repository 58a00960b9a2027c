/*
 * Checks the bytes of a track: each event is written as the distance from the previous tick
 * followed by its message, and finish adds the end-of-track event and returns the result.
 */
#include "midi/MIDITrackWriter.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace zemtrio {

using Bytes = std::vector<std::uint8_t>;

TEST(MIDITrackWriter, DeltasAreVariableLengthQuantities) {
  struct Case {
    std::uint64_t tick;
    Bytes delta;
  };
  // Seven bits per byte, the high bit set on all but the last: 480 = 3 x 128 + 96 gives 0x83 0x60.
  // Four bytes hold at most 0x0FFFFFFF.
  const Case cases[] = {{0, {0x00}},
                        {127, {0x7F}},
                        {128, {0x81, 0x00}},
                        {480, {0x83, 0x60}},
                        {16384, {0x81, 0x80, 0x00}},
                        {0x0FFFFFFF, {0xFF, 0xFF, 0xFF, 0x7F}}};
  for (const Case& c : cases) {
    MIDITrackWriter track;
    Bytes expected = c.delta;
    expected.insert(expected.end(), {0xFF, 0x2F, 0x00});
    EXPECT_EQ(track.finish(c.tick), expected) << c.tick;
  }
  EXPECT_THROW(MIDITrackWriter().finish(0x10000000), std::out_of_range);
}

TEST(MIDITrackWriter, EventsInWrittenOrderWithoutRunningStatus) {
  MIDITrackWriter track;
  track.text(0, 0x03, "Base");
  track.message(0, 0x90, 60, 100);
  track.message(480, 0x90, 64, 100);
  track.message(240, 0xC3, 5, 99); // earlier than the previous event: delta 0
  track.message(300, 0xD0, 40, 99);
  track.meta(300, 0x51, Bytes{0x07, 0xA1, 0x20});
  // The statuses 0xC3 and 0xD0 take one data byte, so the 99 is not written.
  const Bytes expected = {0x00, 0xFF, 0x03, 0x04, 'B',  'a',  's',  'e',  0x00, 0x90, 60,  100,
                          0x83, 0x60, 0x90, 64,   100,  0x00, 0xC3, 5,    0x3C, 0xD0, 40,  0x00,
                          0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0x83, 0x24, 0xFF, 0x2F, 0x00};
  EXPECT_EQ(track.finish(720), expected);
}

} // namespace zemtrio
