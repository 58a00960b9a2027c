/*
 * Checks two ways of reading raw MIDI bytes: message() accepts only a buffer holding exactly one
 * short message, while split() walks a stream and returns the complete short messages in the order
 * they finish, leaving out SysEx and stray or unfinished data.
 */
#include "platform/midi/MIDIByteStream.h"

#include <gtest/gtest.h>

#include <vector>

namespace zemtrio {

namespace {

MIDIShortMessage message(std::vector<std::uint8_t> bytes) {
  MIDIShortMessage result;
  for (std::uint8_t byte : bytes) result.bytes[result.length++] = byte;
  return result;
}

} // namespace

TEST(MIDIByteStream, AnEventHoldingExactlyOneMessageIsRead) {
  const std::vector<std::uint8_t> noteOn{0x90, 60, 100};
  EXPECT_EQ(MIDIByteStream::message(noteOn), message({0x90, 60, 100}));
  const std::vector<std::uint8_t> clock{0xF8};
  EXPECT_EQ(MIDIByteStream::message(clock), message({0xF8}));
  // In order: nothing, data without a status, a byte too few, a byte too many, SysEx, and a status
  // byte where data is due.
  const std::vector<std::vector<std::uint8_t>> unreadable{
      {}, {0x40}, {0x90, 60}, {0x90, 60, 100, 1}, {0xF0, 1, 2, 0xF7}, {0x90, 0x80, 1}};
  for (const auto& bytes : unreadable) EXPECT_FALSE(MIDIByteStream::message(bytes)) << bytes.size();
}

// Program change takes one data byte, so C0 5 6 gives two messages under one status. F8 inside a
// note-on comes out first without disturbing it. F2 takes two bytes and leaves no running status,
// so the 3 after it is dropped.
TEST(MIDIByteStream, SplittingKeepsOrderAndResolvesRunningStatus) {
  const struct {
    std::vector<std::uint8_t> bytes;
    std::vector<MIDIShortMessage> messages;
  } cases[] = {
      {{0x90, 60, 100, 0x80, 60, 0}, {message({0x90, 60, 100}), message({0x80, 60, 0})}},
      {{0x90, 60, 100, 64, 90}, {message({0x90, 60, 100}), message({0x90, 64, 90})}},
      {{0xC0, 5, 6}, {message({0xC0, 5}), message({0xC0, 6})}},
      {{0x90, 60, 0xF8, 100}, {message({0xF8}), message({0x90, 60, 100})}},
      {{0xF0, 0x7E, 0x90, 0xF7, 0xB0, 64, 0}, {message({0xB0, 64, 0})}},
      {{0xF0, 1, 2, 3}, {}},
      {{40, 41, 0x90, 60}, {}},
      {{0xF2, 1, 2, 3, 0xF6}, {message({0xF2, 1, 2}), message({0xF6})}},
  };
  for (const auto& c : cases) EXPECT_EQ(MIDIByteStream::split(c.bytes), c.messages) << c.bytes.size();
}

} // namespace zemtrio
