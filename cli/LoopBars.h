#pragma once

#include "loops/SavedLoop.h"

#include <string_view>

namespace zemtrio {

// A loop for a person on stdout: "<verb> 8 bars of 4/4 at 100 bpm (19.200 s), key C major", then the chords heard
// in each bar with their roman numerals.
namespace LoopBars {

void print(const SavedLoop& loop, std::string_view verb, double barSeconds);

} // namespace LoopBars

} // namespace zemtrio
