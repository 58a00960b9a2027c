/*
 * Prints a summary line for a loop, then one line per bar with the chord segments that overlap it.
 */
#include "LoopBars.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <string>

namespace zemtrio::LoopBars {

namespace {

std::string secondsText(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", seconds);
  return text;
}

} // namespace

void print(const SavedLoop& loop, std::string_view verb, double barSeconds) {
  // The small tolerance keeps rounding from adding a bar: 19.2 s in bars of 2.4 s gives 8, while
  // 19.3 s gives 9. An empty loop still counts as one bar. barSeconds must be above zero.
  const int bars = std::max(1, static_cast<int>(std::ceil(loop.duration / barSeconds - 1e-6)));
  std::cout << verb << ' ' << bars << (bars == 1 ? " bar" : " bars") << " of " << toString(loop.meter) << " at "
            << loop.bpm << " bpm (" << secondsText(loop.duration) << " s)";
  if (loop.key) std::cout << ", key " << loop.key->tonic << ' ' << toString(loop.key->mode);
  std::cout << '\n';
  if (loop.chordSegments.empty()) {
    std::cout << "no chords\n";
    return;
  }
  for (int bar = 0; bar < bars; ++bar) {
    const double from = bar * barSeconds;
    const double to = from + barSeconds;
    std::cout << "bar " << bar + 1;
    // A segment held across a bar line is printed in both bars; one that merely touches the line
    // is not.
    for (const AnalyzedChordSegment& segment : loop.chordSegments)
      if (segment.start < to - 1e-6 && segment.end > from + 1e-6)
        std::cout << "  " << segment.name << (segment.roman ? " (" + *segment.roman + ")" : "");
    std::cout << '\n';
  }
}

} // namespace zemtrio::LoopBars
