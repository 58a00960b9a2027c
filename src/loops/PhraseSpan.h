#pragma once

#include <cstddef>

namespace zemtrio {

// A phrase in the keyboard's history: from its first note-on to the last release (or to now while something is
// still held), in host seconds.
struct PhraseSpan {
  // Positions in the history of its first note-on, and one past its last message.
  std::size_t first = 0;
  std::size_t last = 0;
  double start = 0;
  double end = 0;
  // A key or a sustain pedal was still down at the end.
  bool held = false;

  bool operator==(const PhraseSpan&) const = default;
};

} // namespace zemtrio
