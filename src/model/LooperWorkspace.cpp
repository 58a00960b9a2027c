/*
 * Switches the app between learning and the looper, and passes the keyboard's messages both to a
 * history of recent playing and to the live looper. The looper is made when something first needs
 * it; until then messages only reach the history, and stopping or clearing does nothing. Opening
 * shows the screen first and prepares the audio in a later task, while closing stops playback
 * before the audio is left.
 */
#include "model/LooperWorkspace.h"

#include "model/Publish.h"

#include "loops/PhraseKeeping.h"
#include "platform/runtime/HostClock.h"
#include "platform/runtime/Weakly.h"
#include "store/StoreLocation.h"

namespace zemtrio {

std::shared_ptr<LooperWorkspace> LooperWorkspace::make(const AppEnvironment& environment, ModelServices& services,
                                                       ChangeSignal& changed) {
  // The constructor is private, which rules out make_shared. The object must be owned by a
  // shared_ptr for weak_from_this to work in prepareLoopAudio.
  return std::shared_ptr<LooperWorkspace>(new LooperWorkspace(environment, services, changed));
}

// The environment, the MIDI and audio services and the signal are held by reference, so they must
// outlive this object.
LooperWorkspace::LooperWorkspace(const AppEnvironment& environment, ModelServices& services, ChangeSignal& changed)
    : environment_(environment), midi_(*services.midi), audio_(*services.audio), changed_(changed) {}

MIDILooper& LooperWorkspace::looper() {
  if (!looper_) looper_ = MIDILooper::make(midi_, audio_, environment_.main, environment_.loopMIDIQueue, environment_.clock);
  return *looper_;
}

const SavedLoop* LooperWorkspace::currentLoop() const {
  // The pointer returned leads into the looper's own loop and is good only until that loop is
  // replaced or cleared.
  if (!looper_ || !looper_->currentLoop()) return nullptr;
  return &*looper_->currentLoop();
}

bool LooperWorkspace::hasKeyboard() const {
  const std::optional<MIDIDevice>& device = midi_.connectedDevice();
  return device && device->source;
}

void LooperWorkspace::show() {
  publish(changed_, workspace_, AppWorkspace::looper);
  prepareLoopAudio();
}

void LooperWorkspace::show(const SavedLoop& loop) {
  // The loop is put in before the workspace is published, so the screen opens on it.
  looper().replaceCurrentLoop(loop);
  show();
}

void LooperWorkspace::leave() {
  looper().stopPlayback();
  audio_.leaveLoopAudio();
  showLearn();
}

void LooperWorkspace::showLearn() { publish(changed_, workspace_, AppWorkspace::learn); }

void LooperWorkspace::keyboardGone() {
  // Unlike leave, this does not make a looper just to stop it.
  stopPlayback();
  audio_.leaveLoopAudio();
  showLearn();
}

void LooperWorkspace::receive(const MIDIMessage& message) {
  if (keeping_) {
    // A message with host time 0 carries no time of its own and is stamped with the present.
    const double seconds = message.hostTime == 0 ? environment_.clock.nowSeconds() : HostClock::seconds(message.hostTime);
    kept_.append({seconds, message.status, message.data1, message.data2});
  }
  if (looper_) looper_->receive(message);
}

void LooperWorkspace::setKeeping(bool on, int minutes) {
  keeping_ = on;
  if (!on) kept_.clear();
  // The history takes seconds: 5 minutes become 300. The length is set even when keeping is off.
  kept_.setLength(minutes * 60.0);
}

std::optional<KeptPhrase> LooperWorkspace::keep(PhraseChoice choice) {
  // This makes the looper if there is none yet, as its tempo and meter are needed.
  return PhraseKeeping::keep(kept_, environment_.clock.nowSeconds(), choice, looper().bpm(), looper().meter(),
                             MIDILooper::defaultLoopName());
}

void LooperWorkspace::stopPlayback() {
  if (looper_) looper_->stopPlayback();
}

void LooperWorkspace::updateCurrentLoop(const SavedLoop& loop) { looper().updateCurrentLoopMetadata(loop); }

void LooperWorkspace::clearLoop(const Uuid& id) {
  // A current loop exists only once the looper is made, so looper_ is not null here.
  if (const SavedLoop* current = currentLoop(); current && current->id == id) looper_->clearLoop();
}

// Stems go under the store's folder, the user's unless the environment names one.
std::optional<std::filesystem::path> LooperWorkspace::loopStoreRoot() const {
  return environment_.storeRoot ? environment_.storeRoot : StoreLocation::defaultRoot();
}

void LooperWorkspace::prepareLoopAudio() {
  // The task holds this object weakly, so a workspace gone before it runs is not touched.
  environment_.main.post(weakly(weak_from_this(), [](LooperWorkspace& workspace) {
    workspace.audio_.prepareLoopAudio({workspace.environment_.temporaryFolder, workspace.loopStoreRoot()});
  }));
}

} // namespace zemtrio
