/*
 * Leads a tap on the record button through up to two questions, the discarding of the old loop and
 * then the loop-back, before the looper hears of it; the answers wait in the public flags until
 * continueRecording acts on them. Separately, it follows the sounding notes with a sorted list of
 * switches, a count of those played and the set of keys held. A new loop revision only marks that
 * list stale, and the next soundingNotes rebuilds it.
 */
#include "model/LooperScreen.h"

#include "midi/MIDIStatus.h"
#include "model/AppModel.h"
#include "playback/NativeAudioEngine.h"

#include <algorithm>

namespace zemtrio {

using Phase = LooperTransportState::Phase;

LooperScreen::LooperScreen(AppModel& model)
    : model_(model), loopRevision_(model.looper().loopRevision()),
      loopChanges_(model.looper().changed().subscribe([this] { noticeLoopChange(); })) {}

void LooperScreen::recordTapped() {
  MIDILooper& looper = model_.looper();
  // Questions are asked only from idle; in any other phase the tap goes straight to the looper.
  if (looper.transport().phase != Phase::idle) {
    recordStep();
  } else if (looper.currentLoop()) {
    showingNewLoopConfirmation = true;
  } else {
    safetyCheck(false);
  }
}

void LooperScreen::discardAndRecord() {
  showingNewLoopConfirmation = false;
  safetyCheck(true);
}

void LooperScreen::keepLoop() { showingNewLoopConfirmation = false; }

LoopbackWarning LooperScreen::loopbackWarning() const {
  return LoopbackWarning::forKeyboard(model_.midi().connectedDevice());
}

void LooperScreen::loopbackIsOff() {
  showingLoopbackConfirmation = false;
  model_.audio().loopAudio().confirmLoopback();
  continueRecording();
}

void LooperScreen::useMIDIOnly() {
  showingLoopbackConfirmation = false;
  model_.audio().leaveLoopAudio();
  continueRecording();
}

// Nothing has been cleared by this point, so cancelling leaves the old loop in the looper.
void LooperScreen::cancelLoopback() {
  showingLoopbackConfirmation = false;
  discardBeforeRecording = false;
}

void LooperScreen::askForName() {
  if (!model_.looper().currentLoop()) return;
  loopName = model_.looper().currentLoop()->name;
  showingSaveName = true;
}

void LooperScreen::save() {
  showingSaveName = false;
  model_.saveCurrentLoop(loopName);
}

void LooperScreen::safetyCheck(bool discard) {
  // The dialog answers in a later call, so the wish to discard is stored here rather than carried
  // out.
  discardBeforeRecording = discard;
  if (model_.audio().loopAudio().needsLoopbackConfirmation()) {
    showingLoopbackConfirmation = true;
    return;
  }
  continueRecording();
}

void LooperScreen::continueRecording() {
  // The old loop goes before the record step, which acts on the state the looper is in at that
  // moment.
  if (discardBeforeRecording) model_.looper().clearLoop();
  discardBeforeRecording = false;
  recordStep();
}

// The looper's own record button decides by its state: begin, cancel the armed take, finish it, or stop playback.
void LooperScreen::recordStep() { model_.looper().recordTapped(); }

// Main executor, on every change of the looper: cheap, as the playhead moves sixty times a second.
void LooperScreen::noticeLoopChange() {
  if (model_.looper().loopRevision() == loopRevision_) return;
  loopRevision_ = model_.looper().loopRevision();
  switchesStale_ = true;
}

// The layers one after another, then in time order: switches at the same time keep their layers' order.
void LooperScreen::orderNoteSwitches() {
  switches_.clear();
  switchesPlayed_ = 0;
  held_.clear();
  switchesStale_ = false;
  const std::optional<SavedLoop>& loop = model_.looper().currentLoop();
  if (!loop) return;
  for (const LoopLayer& layer : loop->layers) {
    if (layer.muted) continue;
    // A note-on with velocity 0 is a note-off in MIDI, so it is stored as switched off.
    for (const TimedMIDIEvent& event : layer.events)
      if (MIDIStatus::isNote(event.status))
        switches_.push_back({.time = event.time,
                             .channelAndNote = {MIDIStatus::channel(event.status), event.data1},
                             .on = MIDIStatus::type(event.status) == MIDIStatus::noteOn && event.data2 > 0});
  }
  std::ranges::stable_sort(switches_, {}, &NoteSwitch::time);
}

std::set<int> LooperScreen::soundingNotes(double playhead) {
  if (switchesStale_) orderNoteSwitches();
  // The bound lies past switches at the playhead itself: with times 0, 1, 1, 2 and the playhead at
  // 1, three are due.
  const auto due = std::ranges::upper_bound(switches_, playhead, {}, &NoteSwitch::time);
  const auto played = static_cast<std::size_t>(due - switches_.begin());
  // Fewer are due than were played, so the playhead went back and the held notes are built again
  // from the start.
  if (played < switchesPlayed_) {
    held_.clear();
    switchesPlayed_ = 0;
  }
  for (; switchesPlayed_ < played; ++switchesPlayed_) {
    const NoteSwitch& next = switches_[switchesPlayed_];
    if (next.on)
      held_.insert(next.channelAndNote);
    else
      held_.erase(next.channelAndNote);
  }
  std::set<int> notes;
  // Keys are held by channel and note, so a note held on two channels is returned once, and until
  // both are off.
  for (const auto& [channel, note] : held_) notes.insert(note);
  return notes;
}

} // namespace zemtrio
