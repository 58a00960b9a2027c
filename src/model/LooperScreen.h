#pragma once

#include "loops/SavedLoop.h"
#include "model/LoopbackWarning.h"

#include <array>
#include <set>
#include <string>

namespace zemtrio {

class AppModel;

// The looper screen's own state, the dialogs open and the loop name typed, and its decisions: recording over a
// loop asks first, and a keyboard whose audio loop-back is still to be confirmed is asked about before anything
// is recorded or discarded. The rest of the screen reads the looper and the audio engine. Main executor.
class LooperScreen {
public:
  static constexpr std::array<double, 4> quantizationStrengths = {0.25, 0.5, 0.75, 1.0};

  explicit LooperScreen(AppModel& model) : model_(model) {}

  bool showingQuantization = false;
  bool showingSaveName = false;
  bool showingNewLoopConfirmation = false;
  bool showingLoopbackConfirmation = false;
  bool discardBeforeRecording = false;
  std::string loopName;

  // The record button.
  void recordTapped();
  // The new-loop dialog's choices.
  void discardAndRecord();
  void keepLoop();
  // The loop-back warning's words, for the keyboard connected now.
  LoopbackWarning loopbackWarning() const;
  // The loop-back warning's choices.
  void loopbackIsOff();
  void useMIDIOnly();
  void cancelLoopback();
  // The save dialog, opened with the loop's name.
  void askForName();
  void save();

  // The notes the loop sounds at the playhead: of its unmuted layers, those switched on at or before it and not
  // yet off, by channel.
  static std::set<int> soundingNotes(const SavedLoop& loop, double playhead);

private:
  void safetyCheck(bool discard);
  void continueRecording();
  void recordStep();

  AppModel& model_;
};

} // namespace zemtrio
