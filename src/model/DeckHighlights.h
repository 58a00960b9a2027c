#pragma once

#include "progression/ProgressionStep.h"
#include "theory/Ukulele.h"
#include "theory/UkuleleCell.h"

#include <optional>
#include <set>
#include <vector>

namespace zemtrio {

class AppModel;

// What the instrument deck marks, derived from the model on every redraw: the step in focus, the exact notes and
// pitch classes of the chord shown, the notes the keyboard scrolls to, the ukulele shape, the key's scale and the
// solo's notes on the fretboard. Main executor.
struct DeckHighlights {
  std::optional<ProgressionStep> highlightedProgressionStep;
  std::set<int> highlightedMIDIs;
  std::set<int> highlightedPitchClasses;
  std::set<int> keyboardFollowedMIDIs;
  std::optional<Ukulele::Frets> ukuleleChordShape;
  std::set<int> scalePitchClasses;
  std::vector<UkuleleCell> melodyCells;

  static DeckHighlights of(const AppModel& model);
};

} // namespace zemtrio
