#pragma once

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

std::string_view toString(MIDIMessageKind kind);
std::optional<MIDIMessageKind> midiMessageKindFromString(std::string_view text);

// Classification of a message's status byte and second data byte (a note-on of velocity 0 is a note-off).
// Safe on the audio thread.
MIDIMessageKind classifyMIDIMessage(std::uint8_t status, std::uint8_t data2) noexcept;

} // namespace zemtrio
