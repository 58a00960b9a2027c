#pragma once

namespace zemtrio {

// A time signature as a MIDI file states it: 6/8 is numerator 6, denominator 8.
struct TimeSignature {
  int numerator = 4;
  int denominator = 4;

  bool operator==(const TimeSignature&) const = default;
};

} // namespace zemtrio
