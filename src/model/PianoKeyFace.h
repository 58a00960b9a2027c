#pragma once

#include <string>
#include <vector>

namespace zemtrio {

class AppModel;
struct DeckHighlights;

// One key of the on-screen piano as drawn: where it lies (in white-key widths from the left edge), its state and
// its labels. Main executor.
struct PianoKeyFace {
  static constexpr int lowest = 21;  // A0
  static constexpr int highest = 108; // C8
  static constexpr double blackKeyShare = 0.62;

  int midi = 0;
  bool black = false;
  double x = 0;
  double width = 1;
  bool pressed = false;
  bool exact = false;
  bool chordTone = false;
  // Empty unless the key is pressed or a chord tone; the octave only when pressed or exact.
  std::string name;
  // The scale degree, when shown and the note is in the key.
  std::string degree;
  // For accessibility: the note and octave (as in C4), and "Pressed", "Chord tone" or nothing.
  std::string accessibleName;
  std::string accessibleValue;

  bool operator==(const PianoKeyFace&) const = default;

  // The 88 keys, lowest first.
  static std::vector<PianoKeyFace> keyboard(const AppModel& model, const DeckHighlights& highlights);
  // Where the white key nearest the middle of these notes lies, in white-key widths (its left edge).
  static double centreOf(int lowestNote, int highestNote);
};

} // namespace zemtrio
