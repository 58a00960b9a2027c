#pragma once

#include "sampler/NoteEnvelope.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace zemtrio {

// One side of a NoteEnvelope at an output rate, as a function of whole frames k since the phase began
// (time x = k / sampleRate): rest + sign × e^(−x/τ) up to nine tenths of the length, then a straight line that
// meets `rest` at the length, then `rest`. The attack is 1 − e^(−x/τa) rising to 1, the release e^(−y/τr)
// falling to 0.
class EnvelopePhase {
public:
  static EnvelopePhase attack(const NoteEnvelope& envelope, double sampleRate);
  static EnvelopePhase release(const NoteEnvelope& envelope, double sampleRate);

  // The level `frame` frames into the phase, straight from the formula.
  double level(std::int64_t frame) const noexcept;
  // Writes scale × level for frames first, first + 1, ... into out[0 .. count), within 1e-6 of the formula:
  // exact at the start of every call, kept in double every 64 frames, advanced by float products in between.
  void fill(std::int64_t first, std::size_t count, double scale, float* out) const noexcept;

private:
  // Eight independent float products per step keep the multiplications vectorisable.
  static constexpr std::size_t lanes = 8;

  EnvelopePhase(double length, double timeConstant, double rest, double sign, double sampleRate);

  double curve(std::int64_t frame) const noexcept;
  void fillCurve(std::int64_t first, std::size_t count, double scale, float* out) const noexcept;
  void fillLine(std::int64_t first, std::size_t count, double scale, float* out) const noexcept;

  double length_;
  double timeConstant_;
  double rest_;
  double sign_;
  double sampleRate_;
  double kneeLevel_;                      // e^(−0.9 length / τ), where the line takes over
  std::int64_t restStart_;                // first frame at or after the length
  std::int64_t lineStart_;                // first frame after nine tenths of the length
  double lineOrigin_;                     // the line's level at frame 0 ...
  double lineSlope_;                      // ... and its change per frame
  std::array<double, lanes + 1> steps_{}; // e^(−n / (τ sampleRate)) for n = 0 .. lanes
  double groupStep_;                      // e^(−lanes² / (τ sampleRate))
};

} // namespace zemtrio
