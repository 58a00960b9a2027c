#pragma once

#include "progression/Difficulty.h"
#include "progression/MelodyNote.h"
#include "progression/ProgressionStep.h"

#include "theory/KeyState.h"

#include <cstdint>
#include <vector>

namespace zemtrio {

// The generated solo line: one list of notes per step, from chord tones and the key's scale.
namespace MelodyGenerator {

// Exactly one list (possibly empty) per step, in step order; an empty progression gives an empty list. One
// PlaybackRandom started at the seed runs through all bars; the previous note starts at MIDI 76 and carries
// across bars. Only the key's tonic and mode are used. Deterministic bit for bit.
std::vector<std::vector<MelodyNote>> generate(const std::vector<ProgressionStep>& progression, const KeyState& key,
                                              Difficulty difficulty, std::uint64_t seed);

} // namespace MelodyGenerator

} // namespace zemtrio
