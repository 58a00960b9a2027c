#pragma once

#include "model/RepeatedChordCandidate.h"

#include "platform/runtime/Executor.h"
#include "platform/runtime/TaskHandle.h"
#include "theory/DetectedChord.h"

#include <functional>
#include <optional>
#include <vector>

namespace zemtrio {

// The keyboard's way to add a chord to the progression: play it twice, each time as a gesture of its own (keys
// going down from none held, until all are let go). A gesture's chord is what its keys name once they have stood
// still for a moment, or when they are let go; the chord joins when it has the name of the previous gesture's.
// Fed the keyboard's note events in arrival order; says "append this chord" through `repeated`, at a key's release
// or once the keys have settled.
//
// Main executor: the calls, the settling timer and `repeated`.
class ChordGesture {
public:
  // A chord's keys never go down at the same instant, and a held chord may grow (C, then B for Cmaj7). What the
  // keys name counts once it has stood this long unchanged: longer than the spread of a chord struck at once, so
  // the notes on the way to it do not count, and short enough that a chord held on purpose joins while held.
  static constexpr double settleSeconds = 0.35;

  // The chord the notes (sorted) name, if any.
  using Namer = std::function<std::optional<DetectedChord>(const std::vector<int>& midis)>;
  // A chord played again: append it, with the notes (sorted) that played it.
  using Repeated = std::function<void(const DetectedChord& chord, const std::vector<int>& midis)>;

  ChordGesture(Executor& main, Namer name, Repeated repeated);
  ~ChordGesture();
  ChordGesture(const ChordGesture&) = delete;
  ChordGesture& operator=(const ChordGesture&) = delete;

  // A key went down: `held` are the keys down now, sorted; `first` when none was down before it, which begins a
  // gesture. Keys pressed while others were held before the gesture began count for nothing.
  void keyDown(const std::vector<int>& held, bool first);
  // A key was let go; with `allReleased` the gesture ends, and its chord counts unless it did already.
  void keyUp(bool allReleased);
  // The chord was added by hand: the gesture under way gives nothing more, and no earlier chord waits.
  void confirmedByHand();
  // Everything forgotten, as when chords stop being collected.
  void reset();

private:
  void countHeldChord();

  Executor& main_;
  Namer name_;
  Repeated repeated_;

  long long gestures_ = 0;
  // The gesture under way.
  std::optional<long long> gesture_;
  // What its keys name now.
  std::optional<RepeatedChordCandidate> held_;
  // The gesture under way has given its chord.
  bool confirmed_ = false;
  // The last chord that counted, waiting for the next gesture to repeat it.
  std::optional<RepeatedChordCandidate> waiting_;
  TaskHandle settling_;
};

} // namespace zemtrio
