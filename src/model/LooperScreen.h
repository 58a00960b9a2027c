#pragma once

#include "loops/SavedLoop.h"
#include "model/LoopbackWarning.h"
#include "platform/runtime/ChangeSignal.h"

#include <array>
#include <cstddef>
#include <set>
#include <string>
#include <cstdint>
#include <utility>
#include <vector>

namespace zemtrio {

class AppModel;

// The looper screen's own state, the dialogs open and the loop name typed, and its decisions: recording over a
// loop asks first, and a keyboard whose audio loop-back is still to be confirmed is asked about before anything
// is recorded or discarded; and the notes the current loop sounds as its playhead moves. The rest of the screen
// reads the looper and the audio engine. Main executor.
class LooperScreen {
public:
  static constexpr std::array<double, 4> quantizationStrengths = {0.25, 0.5, 0.75, 1.0};

  explicit LooperScreen(AppModel& model);
  LooperScreen(const LooperScreen&) = delete;
  LooperScreen& operator=(const LooperScreen&) = delete;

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

  // The notes the current loop sounds at the playhead: of its unmuted layers, those switched on at or before it and
  // not yet off, by channel. The loop's note switches are put in time order once per loop; from one playhead to a
  // later one only the switches between them are played, and a playhead before the last starts again from the
  // loop's start (as each pass of the loop does).
  std::set<int> soundingNotes(double playhead);

private:
  // A note-on or note-off of an unmuted layer.
  struct NoteSwitch {
    double time = 0;
    std::pair<int, int> channelAndNote;
    bool on = false;
  };

  void safetyCheck(bool discard);
  void continueRecording();
  void recordStep();
  void noticeLoopChange();
  void orderNoteSwitches();

  AppModel& model_;
  // The looper's loop revision the switches were ordered from.
  std::uint64_t loopRevision_ = 0;
  bool switchesStale_ = true;
  std::vector<NoteSwitch> switches_;
  std::size_t switchesPlayed_ = 0;
  std::set<std::pair<int, int>> held_;
  ChangeSignal::Subscription loopChanges_;
};

} // namespace zemtrio
