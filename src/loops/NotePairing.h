#pragma once

#include "loops/TimedMIDIEvent.h"

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

namespace zemtrio {

// A note of a layer: the position of its note-on among the events, and of the note-off that ends it (none while
// it is still held at the end).
struct NotePair {
  std::size_t on = 0;
  std::optional<std::size_t> off;
};

// How recorded note-ons and note-offs make notes: the one place the system pairs them.
namespace NotePairing {

// Walks `events` in the given order (positions into `events`, in time order): each note-off ends the oldest
// open note-on of its channel and key; a note-off with none open is left out. Pairs come in the order their
// note-offs arrive, then the notes still held, by channel and key, each oldest first.
std::vector<NotePair> pairs(const std::vector<TimedMIDIEvent>& events, std::span<const std::size_t> order);

// The same over the events in the order they are listed.
std::vector<NotePair> pairs(const std::vector<TimedMIDIEvent>& events);

} // namespace NotePairing

} // namespace zemtrio
