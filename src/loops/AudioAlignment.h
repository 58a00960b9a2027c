#pragma once

#include <cstdint>
#include <span>

namespace zemtrio {

// Where a recorded pass really starts: the first attack near the moment the loop's time zero was expected.
namespace AudioAlignment {

// The first frame of a run of 1.5 ms (at least 4 samples) at or above the threshold, searched from 40 ms before to
// 250 ms after `expectedFrame`. The threshold is five times the RMS of the 120 ms before the search (at least
// 0.006). Without such a run, `expectedFrame` kept inside the samples; with no samples, `expectedFrame` (at least 0).
std::int64_t transientFrame(std::span<const float> samples, std::int64_t expectedFrame, double sampleRate);

} // namespace AudioAlignment

} // namespace zemtrio
