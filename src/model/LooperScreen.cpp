#include "model/LooperScreen.h"

#include "midi/MIDIStatus.h"
#include "model/AppModel.h"
#include "playback/NativeAudioEngine.h"

#include <algorithm>
#include <map>

namespace zemtrio {

using Phase = LooperTransportState::Phase;

void LooperScreen::recordTapped() {
  MIDILooper& looper = model_.looper();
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
  discardBeforeRecording = discard;
  if (model_.audio().loopAudio().needsLoopbackConfirmation()) {
    showingLoopbackConfirmation = true;
    return;
  }
  continueRecording();
}

void LooperScreen::continueRecording() {
  if (discardBeforeRecording) model_.looper().clearLoop();
  discardBeforeRecording = false;
  recordStep();
}

// The looper's own record button decides by its state: begin, cancel the armed take, finish it, or stop playback.
void LooperScreen::recordStep() { model_.looper().recordTapped(); }

std::set<int> LooperScreen::soundingNotes(const SavedLoop& loop, double playhead) {
  std::vector<TimedMIDIEvent> events;
  for (const LoopLayer& layer : loop.layers)
    if (!layer.muted) events.insert(events.end(), layer.events.begin(), layer.events.end());
  std::stable_sort(events.begin(), events.end(),
                   [](const TimedMIDIEvent& x, const TimedMIDIEvent& y) { return x.time < y.time; });
  std::map<std::pair<int, int>, int> held;
  for (const TimedMIDIEvent& event : events) {
    if (event.time > playhead) break;
    const int kind = MIDIStatus::type(event.status);
    const std::pair<int, int> key{MIDIStatus::channel(event.status), event.data1};
    if (kind == 0x90 && event.data2 > 0)
      held[key] = event.data1;
    else if (kind == 0x90 || kind == 0x80)
      held.erase(key);
  }
  std::set<int> notes;
  for (const auto& [key, note] : held) notes.insert(note);
  return notes;
}

} // namespace zemtrio
