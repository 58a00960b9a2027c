#pragma once

#include "loops/KeptPhrase.h"
#include "loops/KeyboardHistory.h"
#include "loops/MusicalMeter.h"
#include "loops/PhraseChoice.h"

#include <optional>
#include <string>

namespace zemtrio {

// "Keep that": a phrase of the keyboard's recent past made into a new loop as if it had been recorded. With a tempo
// found in it the loop has that tempo and meter, starts at the phrase's first downbeat (what was played ahead of it
// is left out) and lasts whole bars: as many as were played, or the whole turns of its chords when they went round
// at least twice. Without one it is the take the looper would have made of the phrase, at the looper's tempo and
// meter. Every event keeps the time it was played at; notes still sounding at the loop's end are cut there, as a
// take's are.
namespace PhraseKeeping {

// The phrase's last bar counts when more than this share of it was played.
inline constexpr double lastBarShare = 0.25;

// `now` is host seconds; `looperBpm` and `looperMeter` the looper's, for a phrase with no tempo found. None when
// nothing was played in the part chosen.
std::optional<KeptPhrase> keep(const KeyboardHistory& history, double now, PhraseChoice choice, double looperBpm,
                               MusicalMeter looperMeter, std::string name);

} // namespace PhraseKeeping

} // namespace zemtrio
