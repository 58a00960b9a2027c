#pragma once

#include <string>
#include <vector>

namespace zemtrio {

class AppModel;
struct DeckHighlights;

// One cell of the on-screen ukulele (a string at a fret, 0 = open) as drawn: the dot it shows and its labels.
// Main executor.
struct FretCellFace {
  enum class Dot { none, flash, selected, openString, scale, chordShape };

  int string = 0;
  int fret = 0;
  Dot dot = Dot::none;
  // Inside the dot: the note (with its octave except in solo mode) and, when shown, its scale degree.
  std::string name;
  std::string degree;
  // For accessibility, as in "A string, fret 3" and "C5, marked".
  std::string accessibleName;
  std::string accessibleValue;

  bool operator==(const FretCellFace&) const = default;

  // Strings 0-3 (A, E, C, G), each fret 0-12.
  static std::vector<FretCellFace> fretboard(const AppModel& model, const DeckHighlights& highlights);
};

} // namespace zemtrio
