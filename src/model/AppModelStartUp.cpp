// Start-up, and what the model does when the keyboard comes or goes, the sound is interrupted or the window is left.
#include "model/AppModel.h"

namespace zemtrio {

void AppModel::start(std::function<void()> done) {
  if (started_) return;
  started_ = true;
  events_->load([this, done = std::move(done)](const StoredState& state) { finishStart(state, done); });
}

// The three loads are assigned in this order once all have arrived; the services follow the settings read.
void AppModel::finishStart(const StoredState& state, const std::function<void()>& done) {
  setSettings(state.settings->value);
  saved_->assign(state.progressions->value, state.loops->value);
  events_->reportLoadProblems(state);
  applyListenSettings();
  environment_.backend.setConnectsPorts(settings_.autoConnectAudioPorts);
  events_->tellKeyboardAudio();
  services_.audio->start();
  services_.audio->loopAudio().setLatencyFineAdjustmentMilliseconds(
      settings_.effectiveAudioLatencyFineAdjustmentMilliseconds());
  events_->setAsideUnclaimedAudio(saved_->loops(), [this, done] {
    looper().setCountInEnabled(settings_.countInEnabled);
    events_->connect();
    startupFinished_ = true;
    changed_.emit();
    if (done) done();
  });
}

// After a stop of progression playback, which sends the panic.
void AppModel::silenceEverything() {
  if (const auto& transport = services_.audio->progressionTransport()) transport->stop(false);
  services_.audio->silenceLiveVoices();
}

// The computer's keys are let go first, so that a take records their release.
void AppModel::sceneBecameInactive() {
  computerKeys_.releaseAll();
  playback_->stop(true);
  looperWorkspace_->stopPlayback();
  silenceEverything();
}

void AppModel::handleInterruption() {
  playback_->stop(false);
  silenceEverything();
  looperWorkspace_->stopPlayback();
}

// A keyboard that goes takes its held keys, the gesture and the looper with it; the computer's keys stay held.
void AppModel::handleMIDIConnection(const std::optional<MIDIDevice>& device) {
  playback_->stop(false);
  if (device) return;
  chordGesture_.reset();
  physicalKeys_.clear();
  publish(changed_, externalHeldMIDIs_, computerKeys_.notes());
  services_.listen->resetTransientState();
  silenceEverything();
  looperWorkspace_->keyboardGone();
  if (presentedSheet_ == PresentedSheet::loops) publish(changed_, presentedSheet_, std::optional<PresentedSheet>());
}

} // namespace zemtrio
