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

TEST(MIDIByteStream, MessageLengthsFollowTheStatusByte) {
  const struct {
    std::uint8_t status;
    std::size_t length;
  } cases[] = {{0x80, 3}, {0x9F, 3}, {0xA0, 3}, {0xB5, 3}, {0xC0, 2}, {0xDF, 2}, {0xE0, 3}, {0xF1, 2},
               {0xF2, 3}, {0xF3, 2}, {0xF6, 1}, {0xF8, 1}, {0xFE, 1}, {0xF0, 0}, {0xF7, 0}, {0x40, 0}};
  for (const auto& c : cases) EXPECT_EQ(MIDIByteStream::messageLength(c.status), c.length) << int{c.status};
}

TEST(MIDIByteStream, AnEventHoldingExactlyOneMessageIsRead) {
  const std::vector<std::uint8_t> noteOn{0x90, 60, 100};
  EXPECT_EQ(MIDIByteStream::message(noteOn), message({0x90, 60, 100}));
  const std::vector<std::uint8_t> clock{0xF8};
  EXPECT_EQ(MIDIByteStream::message(clock), message({0xF8}));
  const std::vector<std::vector<std::uint8_t>> unreadable{
      {}, {0x40}, {0x90, 60}, {0x90, 60, 100, 1}, {0xF0, 1, 2, 0xF7}, {0x90, 0x80, 1}};
  for (const auto& bytes : unreadable) EXPECT_FALSE(MIDIByteStream::message(bytes)) << bytes.size();
}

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
