/*
 * Checks how packets of Universal MIDI Packet words become MIDIMessage values. The decoder reads
 * the top four bits of a word as the message type, which fixes how many words the message takes;
 * type 2 yields a message and the other types tested are stepped over. Messages keep packet and
 * word order and carry their packet's time stamp, with zero replaced by the current time. Most
 * tests go through the decode helper, which passes a fixed time; one passes a clock instead.
 */
#include "platform/midi/MIDIEventListDecoder.h"
#include "platform/runtime/VirtualClock.h"

#include <gtest/gtest.h>

#include <vector>

namespace zemtrio {

namespace {

// Differs from the packet time stamps used below, so finding it in a result shows that a zero was
// replaced.
constexpr std::uint64_t now = 777'000'000'000;

std::vector<MIDIMessage> decode(std::vector<MIDIEventPacket> packets) {
  return MIDIEventListDecoder::decode(MIDIEventList{std::move(packets)}, now);
}

} // namespace

// In 0x20903C64, 2 is the type, 0 the group, 0x90 the status, 0x3C note 60 and 0x64 velocity 100.
// A note-on with velocity 0, as in 0x20953C00, is of kind noteOff but keeps its status 0x95. A
// status without its high bit, 0x40, still yields a message, of kind other.
TEST(MIDIEventListDecoder, ChannelVoiceWordsBecomeMessagesOfTheirKind) {
  const struct {
    std::uint32_t word;
    MIDIMessageKind kind;
  } cases[] = {
      {0x20903C64, MIDIMessageKind::noteOn},        {0x209F3C01, MIDIMessageKind::noteOn},
      {0x20953C00, MIDIMessageKind::noteOff},       {0x20803C40, MIDIMessageKind::noteOff},
      {0x20A03C20, MIDIMessageKind::polyPressure},  {0x20B04000, MIDIMessageKind::controlChange},
      {0x20C00500, MIDIMessageKind::programChange}, {0x20D03000, MIDIMessageKind::channelPressure},
      {0x20E00040, MIDIMessageKind::pitchBend},     {0x20F80000, MIDIMessageKind::other},
      {0x20403C64, MIDIMessageKind::other},
  };
  for (const auto& c : cases) {
    const std::vector<MIDIMessage> messages = decode({{5, {c.word}}});
    // Has to stop the test on a wrong count, because messages[0] is read next.
    ASSERT_EQ(messages.size(), 1U) << std::hex << c.word;
    EXPECT_EQ(messages[0].status, c.word >> 16 & 0xFF);
    EXPECT_EQ(messages[0].data1, c.word >> 8 & 0xFF);
    EXPECT_EQ(messages[0].data2, c.word & 0xFF);
    EXPECT_EQ(messages[0].kind(), c.kind) << std::hex << c.word;
  }
}

TEST(MIDIEventListDecoder, AZeroTimeStampMeansNowAndOthersPassThrough) {
  EXPECT_EQ(decode({{0, {0x20903C64}}, {123456789, {0x20803C00}}}),
            (std::vector<MIDIMessage>{{now, 0x90, 60, 100}, {123456789, 0x80, 60, 0}}));
}

TEST(MIDIEventListDecoder, ZeroTimeStampsReadTheClockOnce) {
  VirtualClock clock(12.5);
  const auto messages = MIDIEventListDecoder::decode(MIDIEventList{{{0, {0x20903C64}}, {0, {0x20803C00}}}}, clock);
  ASSERT_EQ(messages.size(), 2U);
  // The clock's 12.5 becomes 12,500,000,000 in host time, and both zero stamps get the same value.
  EXPECT_EQ(messages[0].hostTime, 12'500'000'000U);
  EXPECT_EQ(messages[1].hostTime, 12'500'000'000U);
}

TEST(MIDIEventListDecoder, WordsOfOnePacketShareItsTimeInWordOrder) {
  EXPECT_EQ(decode({{42, {0x20903C64, 0x20904064}}, {43, {0x20B04000}}}),
            (std::vector<MIDIMessage>{{42, 0x90, 60, 100}, {42, 0x90, 64, 100}, {43, 0xB0, 64, 0}}));
}

// The skipped words often start with 2 themselves, so a wrong length shows up as extra messages.
// Type 3 takes two words: in the SysEx row the first 0x20903C64 is payload and only the second is
// a note.
TEST(MIDIEventListDecoder, OtherMessageTypesAreSkippedByTheirLength) {
  const MIDIMessage noteOn{9, 0x90, 60, 100};
  const struct {
    const char* what;
    std::vector<std::uint32_t> words;
  } cases[] = {
      {"utility", {0x00000000, 0x20903C64}},
      {"system real-time", {0x10F80000, 0x20903C64}},
      {"64-bit SysEx whose second word starts with 2", {0x30167E7F, 0x20903C64, 0x20903C64}},
      {"MIDI 2.0 channel voice", {0x40903C00, 0x20903C64, 0x20903C64}},
      {"128-bit data", {0x50000000, 0x20000000, 0x20000000, 0x20000000, 0x20903C64}},
      {"96-bit reserved", {0xB0000000, 0x20000000, 0x20000000, 0x20903C64}},
      {"128-bit stream", {0xF0000000, 0x20000000, 0x20000000, 0x20000000, 0x20903C64}},
  };
  for (const auto& c : cases) EXPECT_EQ(decode({{9, c.words}}), std::vector<MIDIMessage>{noteOn}) << c.what;
}

TEST(MIDIEventListDecoder, AMIDI2ChannelVoiceMessageYieldsNothing) {
  EXPECT_TRUE(decode({{9, {0x40903C00, 0xFFFF0000}}}).empty());
}

// The group is the second hex digit, here 0, 15 and 7, and it leaves no trace in the messages.
TEST(MIDIEventListDecoder, AllSixteenGroupsAreMerged) {
  EXPECT_EQ(decode({{9, {0x20903C64, 0x2F903C64, 0x27803C00}}}),
            (std::vector<MIDIMessage>{{9, 0x90, 60, 100}, {9, 0x90, 60, 100}, {9, 0x80, 60, 0}}));
}

// Type 4 needs two words but only one is left, so reading of that packet ends there. The note
// before it is kept, and the next packet is read as usual.
TEST(MIDIEventListDecoder, AMessageRunningPastItsPacketEndsThePacketOnly) {
  EXPECT_EQ(decode({{9, {0x20903C64, 0x40903C00}}, {10, {0x20803C00}}}),
            (std::vector<MIDIMessage>{{9, 0x90, 60, 100}, {10, 0x80, 60, 0}}));
  EXPECT_TRUE(decode({{9, {0x30000000}}, {10, {}}}).empty());
}

} // namespace zemtrio
