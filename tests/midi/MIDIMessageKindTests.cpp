/*
 * Checks how a MIDI message's kind is found from its status byte and second data byte, and that
 * each kind survives the way to text and back. The high half of the status picks the kind and the
 * low half, the channel, makes no difference; the data byte matters only for note-ons, where 0
 * means a release.
 */
#include "midi/MIDIMessageKind.h"

#include <gtest/gtest.h>

namespace zemtrio {

TEST(MIDIMessageKind, ClassifiesByStatusAndVelocity) {
  struct Case {
    int status;
    int data2;
    MIDIMessageKind expected;
  };
  // System messages from 0xF0 and values below 0x80, which are not status bytes, both end up as
  // other.
  const Case cases[] = {
      {0x80, 64, MIDIMessageKind::noteOff},        {0x8F, 0, MIDIMessageKind::noteOff},
      {0x90, 100, MIDIMessageKind::noteOn},        {0x9F, 1, MIDIMessageKind::noteOn},
      {0x90, 0, MIDIMessageKind::noteOff},         {0xA3, 10, MIDIMessageKind::polyPressure},
      {0xB0, 127, MIDIMessageKind::controlChange}, {0xC5, 0, MIDIMessageKind::programChange},
      {0xD0, 0, MIDIMessageKind::channelPressure}, {0xEF, 64, MIDIMessageKind::pitchBend},
      {0xF0, 0, MIDIMessageKind::other},           {0xF8, 0, MIDIMessageKind::other},
      {0xFF, 0, MIDIMessageKind::other},           {0x3C, 100, MIDIMessageKind::other},
      {0x00, 0, MIDIMessageKind::other},
  };
  for (const Case& c : cases)
    EXPECT_EQ(classifyMIDIMessage(static_cast<std::uint8_t>(c.status), static_cast<std::uint8_t>(c.data2)), c.expected)
        << std::hex << c.status << " " << c.data2;
}

TEST(MIDIMessageKind, TextsReadBack) {
  const MIDIMessageKind all[] = {MIDIMessageKind::noteOn,        MIDIMessageKind::noteOff,
                                 MIDIMessageKind::polyPressure,  MIDIMessageKind::controlChange,
                                 MIDIMessageKind::programChange, MIDIMessageKind::channelPressure,
                                 MIDIMessageKind::pitchBend,     MIDIMessageKind::other};
  for (MIDIMessageKind kind : all) EXPECT_EQ(midiMessageKindFromString(toString(kind)), kind);
  EXPECT_EQ(toString(MIDIMessageKind::channelPressure), "channelPressure");
  // Names are matched with their case, and an unknown one gives no value instead of other.
  EXPECT_EQ(midiMessageKindFromString("NoteOn"), std::nullopt);
}

} // namespace zemtrio
