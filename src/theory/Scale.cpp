/*
 * Supplies the semitone offsets and triad qualities of both modes, and shifts the offsets onto a
 * tonic to get a key's notes. The tables share one zero-based degree index, so they must keep the
 * same order.
 */
#include "theory/Scale.h"

#include "theory/NoteNaming.h"

namespace zemtrio {

namespace Scale {

namespace {

constexpr std::array<int, 7> majorOffsets = {0, 2, 4, 5, 7, 9, 11};
constexpr std::array<int, 7> minorOffsets = {0, 2, 3, 5, 7, 8, 10};

using Q = TriadQuality;
// Each quality follows from stacking every other scale note: degree 6 of C major is B, D, F, which
// is diminished.
constexpr std::array<TriadQuality, 7> majorQualities = {Q::major, Q::minor, Q::minor,     Q::major,
                                                        Q::major, Q::minor, Q::diminished};
constexpr std::array<TriadQuality, 7> minorQualities = {Q::minor, Q::diminished, Q::major, Q::minor,
                                                        Q::minor, Q::major,      Q::major};

} // namespace

const std::array<int, 7>& offsets(KeyMode mode) { return mode == KeyMode::major ? majorOffsets : minorOffsets; }

TriadQuality triadQuality(KeyMode mode, int degree) {
  // Callers pass degrees 0-6; anything else is folded into that range rather than read out of bounds.
  const auto index = static_cast<std::size_t>(((degree % 7) + 7) % 7);
  return mode == KeyMode::major ? majorQualities[index] : minorQualities[index];
}

std::array<int, 7> pitchClasses(int tonicPitchClass, KeyMode mode) {
  const int tonic = NoteNaming::pitchClassOf(tonicPitchClass);
  std::array<int, 7> result{};
  const auto& steps = offsets(mode);
  // Both terms are at most 11, so one remainder is enough: for A minor, 9 + 3 wraps to 0.
  for (std::size_t i = 0; i < 7; ++i) result[i] = (tonic + steps[i]) % 12;
  return result;
}

} // namespace Scale

} // namespace zemtrio
