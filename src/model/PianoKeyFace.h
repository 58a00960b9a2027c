#pragma once

#include "theory/KeyState.h"
#include "theory/TheoryRules.h"

#include <set>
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
  // The scale degree, when shown and the note is in the key: on every key of the scale, marked or not.
  std::string degree;
  // For accessibility: the note and octave (as in C4), and "Pressed", "Chord tone" or nothing.
  std::string accessibleName;
  std::string accessibleValue;

  bool operator==(const PianoKeyFace&) const = default;

  // What a keyboard marks: keys pressed (on screen or held), exact chord tones, pitch classes marked on every octave.
  struct Marks {
    std::set<int> pressed;
    std::set<int> exact;
    std::set<int> pitchClasses;
  };

  // The 88 keys, lowest first: the learn screen's deck, the looper's dock (the keys held and the loop's sounding
  // notes), or any marks.
  static std::vector<PianoKeyFace> keyboard(const AppModel& model, const DeckHighlights& highlights);
  static std::vector<PianoKeyFace> dock(const AppModel& model, const std::set<int>& soundingNotes);
  static std::vector<PianoKeyFace> keyboard(const Marks& marks, const KeyState& key, bool showScaleDegrees,
                                            TheoryRules rules = TheoryRules::standard);
  // Where the white key nearest the middle of these notes lies, in white-key widths (its left edge).
  static double centreOf(int lowestNote, int highestNote);
};

} // namespace zemtrio
