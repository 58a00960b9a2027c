// Start-up, the services' events, and how taps sound.
#include "model/AppModel.h"

#include "store/StoreError.h"

#include <memory>

namespace zemtrio {

namespace {

// What the user is told when a stored file could not be read whole; nothing when it could.
template <typename Value> std::optional<std::string> loadProblem(const StoreLoad<Value>& load, const std::string& what) {
  // A load error means nothing was read and is told first; damage means part of the file was read,
  // so the text differs on what is shown.
  if (load.error) {
    std::string text = what;
    text += " could not be read (";
    text += load.error->localizedDescription();
    text += "). The file is left untouched.";
    return text;
  }
  if (load.damage) {
    std::string text = "Some of ";
    text += what;
    text += " could not be read (";
    text += *load.damage;
    text += "). What could be read is shown, and the file is kept aside before it is next saved.";
    return text;
  }
  return std::nullopt;
}

} // namespace

// Runs once: a later call returns at the flag, and its done is not called. Loading goes on whether
// or not the lock was taken.
void AppModel::start(std::function<void()> done) {
  if (started_) return;
  started_ = true;
  takeStoreLock([this, done = std::move(done)](bool locked) mutable {
    // Only the holder of the lock clears these captures, since otherwise they could belong to the
    // other running copy.
    if (locked) LoopAudioCapture::discardIncompleteCaptures(environment_.temporaryFolder);
    loadStoredState(std::move(done));
  });
}

// A second Zemtrio on the same store would write behind this one's back: it keeps reading, and says why it
// cannot save.
void AppModel::takeStoreLock(std::function<void(bool)> done) {
  // An outcome that holds an error means no lock. The store being in use has its own message;
  // other errors give their description.
  store_->takeLock(environment_.main, whileAlive([done = std::move(done)](AppModel& model, StoreOutcome outcome) {
                     if (outcome && outcome->code() == StoreError::storeInUseCode)
                       model.setErrorMessage(alreadyRunning);
                     else if (outcome)
                       model.setErrorMessage(settingsSaveFailed + outcome->localizedDescription());
                     done(!outcome);
                   }));
}

// The three loads run on their own and may end in any order. Each callback fills its slot in the
// shared state and then tries to finish; the callbacks hold the state between them, so it lives
// until the last has run.
void AppModel::loadStoredState(std::function<void()> done) {
  auto state = std::make_shared<StoredState>();
  state->done = std::move(done);
  store_->loadSettings(environment_.main, whileAlive([state](AppModel& model, StoreLoad<AppSettings> load) {
                         state->settings = std::move(load);
                         model.finishStartWhenLoaded(*state);
                       }));
  store_->loadProgressions(environment_.main,
                           whileAlive([state](AppModel& model, StoreLoad<std::vector<SavedProgression>> load) {
                             state->progressions = std::move(load);
                             model.finishStartWhenLoaded(*state);
                           }));
  store_->loadLoops(environment_.main, whileAlive([state](AppModel& model, StoreLoad<std::vector<SavedLoop>> load) {
                      state->loops = std::move(load);
                      model.finishStartWhenLoaded(*state);
                    }));
}

// The three loads are assigned in this order once all have arrived.
void AppModel::finishStartWhenLoaded(StoredState& state) {
  // The first two arrivals return here, so the steps below run once, on the third.
  if (!state.settings || !state.progressions || !state.loops) return;
  setSettings(state.settings->value);
  publish(savedProgressions_, state.progressions->value);
  publish(savedLoops_, state.loops->value);
  for (const std::optional<std::string>& problem :
       {loadProblem(*state.settings, "your settings"), loadProblem(*state.progressions, "your saved progressions"),
        loadProblem(*state.loops, "your saved loops")})
    if (problem) setErrorMessage(*problem);
  // From here on the services are set from settings_, which is why the settings are assigned
  // first.
  listen_->enabled = settings_.listenEnabled;
  if (!settings_.listenEnabled) listen_->resetTransientState();
  listen_->keyTonic = effectiveSpellingKey();
  environment_.backend.setConnectsPorts(settings_.autoConnectAudioPorts);
  tellBackendTheKeyboardAudio();
  audio_->start();
  audio_->loopAudio().setLatencyFineAdjustmentMilliseconds(
      settings_.effectiveAudioLatencyFineAdjustmentMilliseconds());
  // Has to follow the publishing of savedLoops_: that list decides which audio is claimed.
  store_->cleanupOrphanedAudio(savedLoops_, environment_.main,
                               whileAlive([done = std::move(state.done)](
                                              AppModel& model,
                                              StoreResult<std::vector<std::filesystem::path>> moved) mutable {
                                 model.tellAboutUnclaimedAudio(moved);
                                 // The services are connected only now, so no key or connection
                                 // reaches a model whose settings and saved work are still
                                 // missing. Listeners are told after startupFinished_ is set, and
                                 // done comes last.
                                 model.connectServices();
                                 model.startupFinished_ = true;
                                 model.changed_.emit();
                                 if (done) done();
                               }));
}

// Audio that no saved loop names is moved aside, never deleted: the user is told where it went.
void AppModel::tellAboutUnclaimedAudio(const StoreResult<std::vector<std::filesystem::path>>& moved) {
  // An error in place of the list gives a null pointer, and like an empty list it shows no
  // message.
  const auto* entries = std::get_if<std::vector<std::filesystem::path>>(&moved);
  if (entries == nullptr || entries->empty()) return;
  const std::string count = std::to_string(entries->size());
  setErrorMessage(
      count +
      (entries->size() == 1 ? " recording that no saved loop names was" : " recordings that no saved loop names were") +
      " moved to Loops/Unclaimed in your Zemtrio folder.");
}

void AppModel::connectServices() {
  looper().setCountInEnabled(settings_.countInEnabled);
  // The callbacks hold the model weakly, so a service that outlives it neither keeps it alive nor
  // calls into it once it is gone.
  const std::weak_ptr<AppModel> weak = weak_from_this();
  // The callbacks capture the executor itself through this reference, not the local name, so the
  // executor must outlive them.
  Executor& main = environment_.main;
  // The MIDI service calls this on its receive thread: each message becomes its own task, in arrival order.
  midi_->setOnMessage([&main, weak](const MIDIMessage& message) {
    main.post(weakly(weak, [message](AppModel& model) { model.receiveMIDI(message); }));
  });
  midi_->setOnConnectionChange([&main, weak](const std::optional<MIDIDevice>& device) {
    main.post(weakly(weak, [device](AppModel& model) { model.handleMIDIConnection(device); }));
  });
  // Not posted, unlike the two above: the handler runs where the service calls it, and the locked
  // pointer keeps the model alive meanwhile.
  audio_->setOnInterruption([weak] {
    if (const std::shared_ptr<AppModel> model = weak.lock()) model->handleInterruption();
  });
  midi_->setPreferredUniqueID(settings_.preferredMIDIDeviceID);
  // Comes last, so that the handlers and the preferred device are in place when the endpoints are
  // looked up.
  midi_->refreshEndpoints();
}

// After a stop of progression playback, which sends the panic.
void AppModel::silenceEverything() {
  if (const auto& transport = audio_->progressionTransport()) transport->stop(false);
  audio_->silenceLiveVoices();
}

void AppModel::sceneBecameInactive() {
  stopProgressionPlayback(true);
  // The member is tested instead of calling looper(), as there may be no looper to stop.
  if (looper_) looper_->stopPlayback();
  silenceEverything();
}

void AppModel::handleInterruption() {
  stopProgressionPlayback(false);
  silenceEverything();
  if (looper_) looper_->stopPlayback();
}

// A keyboard that arrives only stops the progression. When one goes, its held keys are forgotten
// as well, since their note-offs can no longer come, and the looper's screen and sheet are left.
void AppModel::handleMIDIConnection(const std::optional<MIDIDevice>& device) {
  stopProgressionPlayback(false);
  if (device) return;
  resetRepeatedChordConfirmation();
  physicalKeys_.clear();
  publish(externalHeldMIDIs_, std::set<int>());
  listen_->resetTransientState();
  if (const auto& transport = audio_->progressionTransport()) transport->stop(false);
  audio_->silenceLiveVoices();
  if (looper_) looper_->stopPlayback();
  audio_->leaveLoopAudio();
  if (workspace_ == AppWorkspace::looper) publish(workspace_, AppWorkspace::learn);
  if (presentedSheet_ == PresentedSheet::loops) publish(presentedSheet_, std::optional<PresentedSheet>());
}

// Being connected is not enough: a keyboard without a destination can be heard from but not sent
// to.
bool AppModel::hasMIDIDestination() const {
  const std::optional<MIDIDevice>& device = midi_->connectedDevice();
  return device && device->destination;
}

void AppModel::playAudibleNote(int midi, int velocity, double duration) {
  if (!hasMIDIDestination()) {
    audio_->playNote(midi, velocity, duration);
    return;
  }
  // The casts keep the low eight bits, so the note and velocity are expected within 0-127.
  const auto note = static_cast<std::uint8_t>(midi);
  // 0x90 is a note-on and 0x80 a note-off, both on MIDI channel 1.
  midi_->send({{0, 0x90, note, static_cast<std::uint8_t>(velocity)}}, 0);
  // Never cancelled: every note-on sent for a tap gets its note-off.
  after(duration, [note](AppModel& model) { model.midi_->send({{0, 0x80, note, 0}}, 0); });
}

void AppModel::playAudibleChord(const std::vector<int>& midis, double duration, int velocity) {
  if (!hasMIDIDestination()) {
    audio_->playChord(midis, duration, velocity);
    return;
  }
  // On the keyboard the chord is strummed: note 0 starts without delay, note 2 after two steps,
  // and each lasts the full duration from its own start.
  for (std::size_t i = 0; i < midis.size(); ++i)
    after(static_cast<double>(i) * strumStepSeconds, [note = midis[i], duration, velocity](AppModel& model) {
      // Looks for the destination again at its own moment, so if the keyboard goes during the
      // strum, the remaining notes sound on the audio engine.
      model.playAudibleNote(note, velocity, duration);
    });
}

} // namespace zemtrio
