#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zemtrio {

// A note name as a letter and an alteration, so that a note can be spelled on a chosen letter (the third above a
// root is always two letters up). The alteration may grow past one accidental while spelling; `name()` then gives
// way to a name the system can read.
struct SpelledNote {
  // 0-6 for C, D, E, F, G, A, B.
  int letter = 0;
  // Semitones above the natural letter: -1 for a flat, +1 for a sharp.
  int alteration = 0;

  // One of the readable note names (C, F#, Bb, E#, Cb...); nothing for any other text.
  static std::optional<SpelledNote> read(std::string_view name);

  int pitchClass() const;
  // The note on the letter `letterSteps` above this one that sounds the pitch class.
  SpelledNote above(int letterSteps, int pitchClass) const;
  // The letter with its accidental; a double sharp or flat gives way to the one-accidental name of the pitch class
  // (the plain letter on a white key, else a sharp for a raised note and a flat for a lowered one).
  std::string name() const;

  bool operator==(const SpelledNote&) const = default;
};

} // namespace zemtrio
