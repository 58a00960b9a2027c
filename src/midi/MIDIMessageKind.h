#pragma once

#include "core/EnumTable.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace zemtrio {

// What a MIDI 1.0 channel message does; the rest of the system only tells note-ons and note-offs apart.
enum class MIDIMessageKind {
  noteOn,
  noteOff,
  polyPressure,
  controlChange,
  programChange,
  channelPressure,
  pitchBend,
  other
};

inline constexpr EnumTable<MIDIMessageKind, 8> midiMessageKindTexts{{{
    {MIDIMessageKind::noteOn, "noteOn"},
    {MIDIMessageKind::noteOff, "noteOff"},
    {MIDIMessageKind::polyPressure, "polyPressure"},
    {MIDIMessageKind::controlChange, "controlChange"},
    {MIDIMessageKind::programChange, "programChange"},
    {MIDIMessageKind::channelPressure, "channelPressure"},
    {MIDIMessageKind::pitchBend, "pitchBend"},
    {MIDIMessageKind::other, "other"},
}}};

// Every case, in the order pickers list them.
inline constexpr std::array<MIDIMessageKind, 8> allMIDIMessageKinds = midiMessageKindTexts.all();

// The stored raw text.
inline std::string_view toString(MIDIMessageKind value) { return midiMessageKindTexts.text(value); }
// The case whose raw text is exactly the given text; nothing for any other text.
inline std::optional<MIDIMessageKind> midiMessageKindFromString(std::string_view text) {
  return midiMessageKindTexts.parse(text);
}

// Classification of a message's status byte and second data byte (a note-on of velocity 0 is a note-off).
// Safe on the audio thread.
MIDIMessageKind classifyMIDIMessage(std::uint8_t status, std::uint8_t data2) noexcept;

} // namespace zemtrio
