/*
 * Measures the noise just before a search window, derives a loudness level from it, and scans the
 * window for the first unbroken run of samples at that level. Frame ranges are clamped to the
 * samples first, so an expected frame outside the recording yields the fallback or a shortened
 * search.
 */
#include "loops/AudioAlignment.h"

#include <algorithm>
#include <cmath>

namespace zemtrio {

namespace AudioAlignment {

namespace {

constexpr double searchBefore = 0.04;
constexpr double searchAfter = 0.25;
constexpr double noiseWindow = 0.12;
constexpr double noiseFactor = 5;
constexpr double quietestThreshold = 0.006;
constexpr double runSeconds = 0.0015;
constexpr std::int64_t shortestRun = 4;

std::int64_t frames(double sampleRate, double seconds) {
  return static_cast<std::int64_t>(std::floor(sampleRate * seconds));
}

double threshold(std::span<const float> samples, std::int64_t from, std::int64_t to) {
  if (from >= to) return quietestThreshold;
  double sum = 0;
  for (std::int64_t i = from; i < to; ++i) sum += static_cast<double>(samples[static_cast<std::size_t>(i)]) *
                                                   samples[static_cast<std::size_t>(i)];
  return std::max(noiseFactor * std::sqrt(sum / static_cast<double>(to - from)), quietestThreshold);
}

} // namespace

std::int64_t transientFrame(std::span<const float> samples, std::int64_t expectedFrame, double sampleRate) {
  const auto count = static_cast<std::int64_t>(samples.size());
  if (count == 0) return std::max<std::int64_t>(expectedFrame, 0);
  const std::int64_t fallback = std::min(std::max<std::int64_t>(expectedFrame, 0), count - 1);
  const std::int64_t first = std::max<std::int64_t>(expectedFrame - frames(sampleRate, searchBefore), 0);
  const std::int64_t end = std::min(expectedFrame + frames(sampleRate, searchAfter), count);
  if (first >= end) return fallback;
  // The noise window ends where the search starts; a search starting at frame 0 leaves it empty,
  // and the level is then the 0.006 floor.
  const double level = threshold(samples, std::max<std::int64_t>(first - frames(sampleRate, noiseWindow), 0), first);
  const std::int64_t run = std::max(frames(sampleRate, runSeconds), shortestRun);
  std::int64_t loud = 0;
  for (std::int64_t i = first; i < end; ++i) {
    // One quieter sample restarts the count. At 44,100 Hz the run is 66 samples, so a run
    // completed at frame 1065 gives 1000, its first frame.
    loud = std::fabs(samples[static_cast<std::size_t>(i)]) >= level ? loud + 1 : 0;
    if (loud == run) return i - run + 1;
  }
  return fallback;
}

} // namespace AudioAlignment

} // namespace zemtrio
