/*
 * Moves each pitch class by octaves to the note nearest a centre taken from the previous chord,
 * then sorts the notes, so the input order is lost.
 */
#include "theory/VoiceLeading.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace zemtrio {

namespace VoiceLeading {

std::vector<int> voice(const std::vector<int>& pitchClasses, const std::optional<std::vector<int>>& after) {
  double centre = 60.0;
  if (after && !after->empty()) {
    double sum = 0.0;
    for (int note : *after) sum += note;
    // Only 0.6 of the drift from 60 is kept: a mean of 70 gives 66, and a mean of 60 stays at 60.
    centre = 0.6 * (sum / static_cast<double>(after->size())) + 24.0;
  }
  std::vector<int> result;
  result.reserve(pitchClasses.size());
  for (int pitchClass : pitchClasses) {
    // 64-bit so that an out-of-range input cannot overflow; the conversion back wraps (C++20).
    std::int64_t best = 0;
    double bestDistance = 0.0;
    for (int octave = 3; octave <= 7; ++octave) {
      const std::int64_t note = std::int64_t{pitchClass} + 12 * octave;
      const double distance = std::abs(static_cast<double>(note) - centre);
      // A tie keeps the lower octave: pitch class 6 around 60 gives 54, not 66.
      if (octave == 3 || distance < bestDistance) {
        best = note;
        bestDistance = distance;
      }
    }
    result.push_back(static_cast<int>(best));
  }
  std::sort(result.begin(), result.end());
  return result;
}

} // namespace VoiceLeading

} // namespace zemtrio
