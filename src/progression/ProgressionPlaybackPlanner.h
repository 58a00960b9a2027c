#pragma once

#include "progression/PianoPlayStyle.h"
#include "progression/ProgressionPlaybackNotePlan.h"
#include "progression/UkuleleStyle.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace zemtrio {

// Turns one chord into the timed notes of one 4/4 bar. Pure: the same inputs always give the same
// plans, bit for bit, on every machine (only IEEE basic operations and exact rounding are used).
namespace ProgressionPlaybackPlanner {

// The arpeggio shape of a note list: 0-2 or 4 notes as they are; a, b, c as a, b, c, b; 5 or more, the first four.
std::vector<int> arpeggio(const std::vector<int>& notes);

// Piano accompaniment over a voicing (sorted here). An empty voicing or a bar duration that is not a positive
// finite number gives no plans. With an expression seed, a fresh PlaybackRandom started at it humanises the
// figure notes (jitter then level per note; the bass style's chord notes take the level draw only). All plans
// are on the accompaniment layer, sorted by offset and then MIDI note (stable).
std::vector<ProgressionPlaybackNotePlan> accompaniment(const std::vector<int>& voicing, int rootPitchClass,
                                                       double barDuration, PianoPlayStyle style,
                                                       std::optional<std::uint64_t> expressionSeed);

// Ukulele accompaniment over the ringing notes of a fingering (sorted here); velocity is the loudness factor
// 0-1 (the sequencer passes 0.72). Every note is humanised with two draws when a seed is present, and every onset
// is then clamped to at least 0; a note's end is measured from its clamped onset.
std::vector<ProgressionPlaybackNotePlan> ukulele(const std::vector<int>& midis, double barDuration, UkuleleStyle style,
                                                 std::optional<std::uint64_t> expressionSeed, double velocity);

} // namespace ProgressionPlaybackPlanner

} // namespace zemtrio
