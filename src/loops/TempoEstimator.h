#pragma once

#include "loops/TempoEstimate.h"
#include "loops/TimedMIDIEvent.h"

#include <cstddef>
#include <optional>
#include <vector>

namespace zemtrio {

// The tempo a phrase was played in, from its note onsets alone. Notes that start together make one onset (a chord
// when three or more do). The finest grid that nearly every onset fits within human timing is found first; the
// beat is then the multiple of it, within 40-240 BPM, whose beats are most often played, with chords on beats, and a
// tempo near 100 preferred between candidates an octave apart. The meter is 3/4 when accents and changes of harmony
// (new pitch classes, a new bass note) recur clearly more every three beats than every four, else 4/4; the bar lines
// fall where they recur.
namespace TempoEstimator {

inline constexpr double slowestTempo = 40;
inline constexpr double fastestTempo = 240;
// How far from its grid point a played onset may lie.
inline constexpr double timing = 0.03;
// Fewer onsets show no tempo.
inline constexpr std::size_t fewestOnsets = 8;

// Events on any axis, in any order. None when no grid fits clearly: rubato, too few onsets, one held chord.
std::optional<TempoEstimate> estimate(const std::vector<TimedMIDIEvent>& events);

} // namespace TempoEstimator

} // namespace zemtrio
