#pragma once

namespace zemtrio {

// The attack/release shape of the progression voices, in seconds. The attack rises exponentially with time
// constant `attackConstant` and closes the last tenth of `attack` with a straight line to 1; the release falls
// exponentially with `releaseConstant` and fades the last tenth of `release` linearly to silence.
struct NoteEnvelope {
  double attack = 0;
  double release = 0;
  double attackConstant = 0;
  double releaseConstant = 0;

  static constexpr NoteEnvelope piano() { return {0.008, 0.5, 0.001503905692679997, 0.07652714627254073}; }
  static constexpr NoteEnvelope ukulele() { return {0.005, 0.4, 0.0009413444242749193, 0.06350548926072194}; }

  bool operator==(const NoteEnvelope&) const = default;
};

} // namespace zemtrio
