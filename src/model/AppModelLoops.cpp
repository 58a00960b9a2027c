// The looper in the model, the saved loops, export, and settings.
#include "model/AppModel.h"

#include "model/Prepended.h"
#include "store/StoreLocation.h"

#include <algorithm>
#include <cctype>

namespace zemtrio {

namespace {

// The parameter is unsigned char because std::isspace is undefined for negative values, which
// bytes of non-ASCII text can be where char is signed. An empty string counts as blank.
bool isBlank(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c) != 0; });
}

std::unordered_set<Uuid> asSet(const std::vector<Uuid>& ids) { return {ids.begin(), ids.end()}; }

// The automatic case leaves the switch and shares the final return. Without a default label, the
// compiler can warn when a new mode is not handled.
KeyboardAudioSetting settingOf(KeyboardAudioChoice::Mode mode) {
  switch (mode) {
  case KeyboardAudioChoice::Mode::none: return KeyboardAudioSetting::none;
  case KeyboardAudioChoice::Mode::source: return KeyboardAudioSetting::source;
  case KeyboardAudioChoice::Mode::automatic: break;
  }
  return KeyboardAudioSetting::automatic;
}

// Two absent keyboards match, while one absent and one present do not. Otherwise only name and
// ports are compared.
bool isKeyboard(const std::optional<KeyboardIdentity>& keyboard, const std::optional<MIDIDevice>& device) {
  if (!keyboard || !device) return !keyboard && !device;
  return keyboard->name == device->name && keyboard->ports == device->ports;
}

} // namespace

// The looper is built at first use. Methods that merely ask about a loop test looper_ directly, so
// asking does not create one.
MIDILooper& AppModel::looper() {
  if (!looper_) looper_ = MIDILooper::make(*midi_, *audio_, environment_.main, environment_.clock);
  return *looper_;
}

bool AppModel::hasMIDISource() const {
  const std::optional<MIDIDevice>& device = midi_->connectedDevice();
  return device && device->source;
}

std::optional<std::filesystem::path> AppModel::loopStoreRoot() const {
  return environment_.storeRoot ? environment_.storeRoot : StoreLocation::defaultRoot();
}

// The work is posted to the main queue instead of run inside the caller, and the folders are read
// when it runs. The model is held weakly, so a waiting post does not keep it alive.
void AppModel::prepareLoopAudio() {
  environment_.main.post(weakly(weak_from_this(), [](AppModel& model) {
    model.audio_->prepareLoopAudio({model.environment_.temporaryFolder, model.loopStoreRoot()});
  }));
}

// Without a MIDI source nothing changes. Otherwise progression playback and any half-repeated
// chord are ended before the workspace switches.
void AppModel::openLooper() {
  if (!hasMIDISource()) return;
  stopProgressionPlayback(true);
  resetRepeatedChordConfirmation();
  publish(showingChordModeSelector_, false);
  publish(workspace_, AppWorkspace::looper);
  prepareLoopAudio();
}

// Playback is stopped before the loop audio is left, and only then does the workspace change.
void AppModel::leaveLooper() {
  looper().stopPlayback();
  audio_->leaveLoopAudio();
  publish(workspace_, AppWorkspace::learn);
}

void AppModel::reportLoopFailure(const char* prefix, const PlatformError& error) {
  setErrorMessage(prefix + error.localizedDescription());
}

// The new list is shown at once and written afterwards. The looper's loop is copied first, so name
// and date are settled before the list and the looper receive it.
void AppModel::saveCurrentLoop(const std::optional<std::string>& name) {
  if (!looper_ || !looper_->currentLoop()) return;
  SavedLoop loop = *looper_->currentLoop();
  // A missing or blank name keeps the one the loop already has.
  if (name && !isBlank(*name)) loop.name = *name;
  loop.updatedAt = Date::now();
  std::vector<SavedLoop> list = savedLoops_;
  // Matching by id makes a second save replace its entry in place; a loop not yet listed goes to
  // the front.
  const auto found = std::find_if(list.begin(), list.end(), [&](const SavedLoop& l) { return l.id == loop.id; });
  if (found != list.end())
    *found = loop;
  else
    list = prepended(loop, list);
  publish(savedLoops_, list);
  // The looper takes over the same name and date. Otherwise hasUnsavedLoop would look for the
  // older version and might not find it among the saved ones.
  looper_->updateCurrentLoopMetadata(loop);
  store_->saveLoops(std::move(list), environment_.main,
                    whileAlive([loop](AppModel& model, StoreResult<KeptAside> result) {
                      // Audio is pruned only after the list has been written. The layers still
                      // being finalised are handed along with the request.
                      if (const auto* error = std::get_if<PlatformError>(&result)) {
                        model.reportLoopFailure(loopSaveFailed, *error);
                        return;
                      }
                      model.store_->pruneAudio(loop, asSet(model.audio_->loopAudio().layersBeingFinalised()),
                                               model.environment_.main,
                                               model.whileAlive([](AppModel& m, StoreOutcome outcome) {
                                                 if (outcome) m.reportLoopFailure(loopSaveFailed, *outcome);
                                               }));
                    }));
}

bool AppModel::hasUnsavedLoop() const {
  if (!looper_ || !looper_->currentLoop()) return false;
  const SavedLoop& current = *looper_->currentLoop();
  // The whole loop is compared, not just its id, so a saved loop that was changed afterwards
  // counts as unsaved.
  return std::find(savedLoops_.begin(), savedLoops_.end(), current) == savedLoops_.end();
}

// Loading replaces what the looper holds: a recording not saved as it stands waits for the user's word first.
void AppModel::loadLoop(const SavedLoop& loop) {
  if (!hasMIDISource()) return;
  if (hasUnsavedLoop()) {
    // The looper stays untouched while the question is open; confirmLoadLoop or cancelLoadLoop
    // empties this slot.
    publish(loopAwaitingConfirmation_, std::optional<SavedLoop>(loop));
    return;
  }
  replaceLoop(loop);
}

void AppModel::confirmLoadLoop() {
  // The copy is taken before the slot is cleared, as it is still needed below.
  std::optional<SavedLoop> loop = loopAwaitingConfirmation_;
  publish(loopAwaitingConfirmation_, std::optional<SavedLoop>());
  // The source is checked again because the keyboard may have been disconnected while the question
  // was open.
  if (loop && hasMIDISource()) replaceLoop(*loop);
}

void AppModel::cancelLoadLoop() { publish(loopAwaitingConfirmation_, std::optional<SavedLoop>()); }

void AppModel::replaceLoop(const SavedLoop& loop) {
  looper().replaceCurrentLoop(loop);
  publish(workspace_, AppWorkspace::looper);
  publish(presentedSheet_, std::optional<PresentedSheet>());
  prepareLoopAudio();
}

// This takes two steps in the store: the loop is duplicated first, then the list containing the
// copy is written. Each has its own failure path, and the list changes only once the duplicate
// exists.
void AppModel::duplicateLoop(const SavedLoop& loop) {
  store_->duplicateLoop(loop, environment_.main, whileAlive([](AppModel& model, StoreResult<SavedLoop> result) {
                          if (const auto* error = std::get_if<PlatformError>(&result)) {
                            model.reportLoopFailure(loopDuplicationFailed, *error);
                            return;
                          }
                          // The id is read before the result is moved into the list; the failure
                          // handler needs it later.
                          const Uuid copyID = std::get<SavedLoop>(result).id;
                          std::vector<SavedLoop> list =
                              prepended(std::get<SavedLoop>(std::move(result)), model.savedLoops_);
                          model.publish(model.savedLoops_, list);
                          // A copy the store refused is not shown as saved.
                          model.store_->saveLoops(
                              std::move(list), model.environment_.main,
                              model.whileAlive([copyID](AppModel& m, StoreResult<KeptAside> saved) {
                                const auto* error = std::get_if<PlatformError>(&saved);
                                if (!error) return;
                                // The current list is taken, not the one sent to the store, so
                                // changes made during the write survive and only the copy is
                                // removed.
                                std::vector<SavedLoop> kept = m.savedLoops_;
                                std::erase_if(kept, [&](const SavedLoop& entry) { return entry.id == copyID; });
                                m.publish(m.savedLoops_, kept);
                                m.reportLoopFailure(loopDuplicationFailed, *error);
                              }));
                        }));
}

void AppModel::deleteLoop(const Uuid& id) {
  std::vector<SavedLoop> list = savedLoops_;
  std::erase_if(list, [&](const SavedLoop& loop) { return loop.id == id; });
  publish(savedLoops_, list);
  // A deleted loop must not stay in the looper, where hasUnsavedLoop would no longer find it among
  // the saved ones and would report it as unsaved.
  if (looper_ && looper_->currentLoop() && looper_->currentLoop()->id == id) looper_->clearLoop();
  store_->saveLoops(std::move(list), environment_.main,
                    whileAlive([id](AppModel& model, StoreResult<KeptAside> result) {
                      // When the list cannot be written, the audio is kept, since the stored list
                      // may still name the loop.
                      if (const auto* error = std::get_if<PlatformError>(&result)) {
                        model.reportLoopFailure(loopDeletionFailed, *error);
                        return;
                      }
                      model.store_->deleteAudio(id, model.environment_.main,
                                                model.whileAlive([](AppModel& m, StoreOutcome outcome) {
                                                  if (outcome) m.reportLoopFailure(loopDeletionFailed, *outcome);
                                                }));
                    }));
}

void AppModel::exportLoop(const SavedLoop& loop) {
  store_->exportURL(loop, environment_.main,
                    whileAlive([](AppModel& model, StoreResult<std::filesystem::path> result) {
                      if (const auto* error = std::get_if<PlatformError>(&result)) {
                        model.reportLoopFailure(midiExportFailed, *error);
                        return;
                      }
                      model.setExportURL(std::get<std::filesystem::path>(std::move(result)));
                    }));
}

void AppModel::createProgressionFromCurrentLoop() {
  // Without analysed chords there is nothing to build from, so no empty progression is made.
  if (!looper_ || !looper_->currentLoop() || looper_->currentLoop()->chordSegments.empty()) return;
  SavedLoop loop = *looper_->currentLoop();
  SavedProgression progression;
  progression.name = loop.name;
  // A loop without a key leaves the progression's default tonic and mode in place.
  if (loop.key) {
    progression.tonic = loop.key->tonic;
    progression.mode = loop.key->mode;
  }
  for (const AnalyzedChordSegment& segment : loop.chordSegments) {
    ProgressionStep step;
    step.name = segment.name;
    step.roman = segment.roman;
    progression.steps.push_back(std::move(step));
  }
  progression.updatedAt = Date::now();
  // The id is copied before the progression is moved away in the next statement.
  loop.associatedProgressionID = progression.id;
  publish(savedProgressions_, prepended(std::move(progression), savedProgressions_));
  // The looper must learn of the link before saveCurrentLoop runs, because that method reads its
  // loop from the looper and would otherwise save it without the link.
  looper_->updateCurrentLoopMetadata(loop);
  persistProgressions();
  saveCurrentLoop(std::nullopt);
}

// The change is made on a copy and set as a whole. Services are updated next, as they read
// settings_, and the store comes last.
void AppModel::updateSettings(const std::function<void(AppSettings&)>& change) {
  AppSettings settings = settings_;
  change(settings);
  setSettings(std::move(settings));
  applySettingsToServices();
  saveSettings();
}

void AppModel::applySettingsToServices() {
  listen_->enabled = settings_.listenEnabled;
  if (!settings_.listenEnabled) listen_->resetTransientState();
  listen_->keyTonic = effectiveSpellingKey();
  // Calling looper() builds one if none exists yet, so the count-in setting reaches it before its
  // first use.
  looper().setCountInEnabled(settings_.countInEnabled);
  audio_->loopAudio().setLatencyFineAdjustmentMilliseconds(
      settings_.effectiveAudioLatencyFineAdjustmentMilliseconds());
  tellBackendTheKeyboardAudio();
}

KeyboardAudioChoice AppModel::keyboardAudioChoice() const {
  switch (settings_.keyboardAudio) {
  case KeyboardAudioSetting::none: return {KeyboardAudioChoice::Mode::none, {}};
  case KeyboardAudioSetting::source: return {KeyboardAudioChoice::Mode::source, settings_.keyboardAudioSource};
  case KeyboardAudioSetting::automatic: break;
  }
  return {};
}

void AppModel::selectKeyboardAudio(const KeyboardAudioChoice& choice) {
  updateSettings([&choice](AppSettings& settings) {
    settings.keyboardAudio = settingOf(choice.mode);
    // The source name is kept only in source mode, so a name from an earlier choice does not
    // linger under another mode.
    settings.keyboardAudioSource = choice.mode == KeyboardAudioChoice::Mode::source ? choice.source : std::string();
  });
}

// The keyboard is the MIDI service's connected device, named with its ports; the server finds its card.
void AppModel::tellBackendTheKeyboardAudio() {
  const KeyboardAudioChoice choice = keyboardAudioChoice();
  const std::optional<MIDIDevice>& device = midi_->connectedDevice();
  // midiServiceChanged can lead here with every received message, so the backend is called only
  // when the choice or the keyboard differs from what it was last told.
  if (toldKeyboardAudio_ && toldKeyboardAudio_->choice == choice && isKeyboard(toldKeyboardAudio_->keyboard, device))
    return;
  ToldKeyboardAudio told{choice, std::nullopt};
  // With no device connected the keyboard stays empty, and that absence is told to the backend as
  // well.
  if (device) told.keyboard = KeyboardIdentity{device->name, device->ports, std::nullopt};
  environment_.backend.setKeyboardAudio(told.choice, told.keyboard);
  toldKeyboardAudio_ = std::move(told);
}

void AppModel::refreshCaptureSources() {
  // The devices are recorded together with the listing so that midiServiceChanged can tell when it
  // is out of date.
  devicesAtSourceListing_ = midi_->devices();
  publish(captureSources_, environment_.backend.captureSources());
}

// Every change of the service, a received message's count too: the keyboard is compared, the sources listed again
// only when the devices changed.
void AppModel::midiServiceChanged() {
  // Nothing is sent until the settings have been applied once, which fills toldKeyboardAudio_.
  if (toldKeyboardAudio_) tellBackendTheKeyboardAudio();
  if (presentedSheet_ == PresentedSheet::settings && midi_->devices() != devicesAtSourceListing_)
    refreshCaptureSources();
}

void AppModel::setAutoConnectAudioPorts(bool on) {
  // Setting the same value again returns early, sparing a write of the settings and a call to the
  // backend.
  if (settings_.autoConnectAudioPorts == on) return;
  updateSettings([on](AppSettings& settings) { settings.autoConnectAudioPorts = on; });
  environment_.backend.setConnectsPorts(on);
}

void AppModel::selectMIDIDevice(const std::optional<MIDIDevice>& device) {
  AppSettings settings = settings_;
  settings.preferredMIDIDeviceID = device ? std::optional<std::int32_t>(device->id) : std::nullopt;
  setSettings(std::move(settings));
  // The preference is set before the refresh, so that the refresh can take it into account.
  // Passing no device clears it.
  midi_->setPreferredUniqueID(settings_.preferredMIDIDeviceID);
  midi_->refreshEndpoints();
  saveSettings();
}

// Settings are stored at once with every change; a write that fails says so and keeps the settings in use.
void AppModel::saveSettings() {
  store_->saveSettings(settings_, environment_.main, whileAlive([](AppModel& model, StoreResult<KeptAside> result) {
                         if (const auto* error = std::get_if<PlatformError>(&result))
                           model.setErrorMessage(settingsSaveFailed + error->localizedDescription());
                       }));
}

} // namespace zemtrio
