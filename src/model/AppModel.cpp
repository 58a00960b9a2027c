#include "model/AppModel.h"

#include "theory/NoteNaming.h"

#include <limits>

namespace zemtrio {

std::shared_ptr<AppModel> AppModel::make(AppEnvironment environment) {
  std::shared_ptr<AppModel> model(new AppModel(std::move(environment)));
  model->subscribeToServices();
  return model;
}

AppModel::AppModel(AppEnvironment environment)
    : environment_(std::move(environment)),
      midi_(MIDIService::make(environment_.backend.midi(), environment_.main, environment_.midiStateQueue,
                              environment_.clock)),
      listen_(std::make_unique<ListenEngine>(candidateLifetime, environment_.main, environment_.clock)),
      audio_(NativeAudioEngine::make(environment_.backend, environment_.samples,
                                     {environment_.main, environment_.progressionQueue,
                                      environment_.ukulelePreviewQueue},
                                     environment_.clock)),
      store_(std::make_unique<LocalStore>(environment_.storeQueue, environment_.storeRoot,
                                          environment_.temporaryFolder)),
      midiProgression_(ProgressionMIDITransport::make(environment_.progressionMIDIQueue, environment_.clock)),
      random_(environment_.randomSeed ? *environment_.randomSeed : std::random_device{}()) {
  melodySeed_ = drawSeed();
}

AppModel::~AppModel() {
  // A run left going would hold the keyboard's keys down; the transport releases them on its queue.
  (void)midiProgression_->stop();
}

// The interface redraws when the listener's candidate or the engine's state changes; told a moment later, never
// from inside the other object's change.
void AppModel::subscribeToServices() {
  const std::weak_ptr<AppModel> weak = weak_from_this();
  const auto forward = [this, weak] {
    environment_.main.post(weakly(weak, [](AppModel& model) { model.changed_.emit(); }));
  };
  cancellables_.push_back(listen_->changed().subscribe(forward));
  cancellables_.push_back(audio_->changed().subscribe(forward));
  cancellables_.push_back(audio_->changed().subscribe([this, weak] {
    environment_.main.post(weakly(weak, [](AppModel& model) {
      if (model.presentedSheet_ == PresentedSheet::settings) model.refreshCaptureSources();
    }));
  }));
  cancellables_.push_back(midi_->changed().subscribe([this, weak] {
    environment_.main.post(weakly(weak, [](AppModel& model) { model.midiServiceChanged(); }));
  }));
}

std::string AppModel::audioServer() const {
  return environment_.backend.isSimulated() ? audio_->routeDescription() : environment_.backend.serverName();
}

TaskHandle AppModel::after(double seconds, std::function<void(AppModel&)> action) {
  return environment_.main.postAfter(seconds, weakly(weak_from_this(), std::move(action)));
}

std::uint64_t AppModel::drawSeed() {
  return std::uniform_int_distribution<std::uint64_t>(1, std::numeric_limits<std::uint64_t>::max())(random_);
}

double AppModel::drawUnit() { return std::uniform_real_distribution<double>(0, 1)(random_); }

std::string AppModel::effectiveSpellingKey() const {
  switch (settings_.accidental) {
  case AccidentalPreference::sharp:
    return "C";
  case AccidentalPreference::flat:
    return "F";
  case AccidentalPreference::automatic:
    break;
  }
  return key_.tonic;
}

void AppModel::setLearnMode(LearnMode mode) {
  publish(learnMode_, mode);
  if (learnMode_ != LearnMode::progression) resetRepeatedChordConfirmation();
}

void AppModel::setProgression(std::vector<ProgressionStep> steps) {
  publish(progression_, std::move(steps));
  restartPlaybackIfPlaying();
}

void AppModel::setKeyState(KeyState key) {
  publish(key_, std::move(key));
  updateRunningPlayback();
}

void AppModel::setSettings(AppSettings settings) {
  publish(settings_, std::move(settings));
  updateRunningPlayback();
}

void AppModel::setErrorMessage(std::string message) {
  errorMessage_ = std::move(message);
  changed_.emit();
}

// The settings list the capture sources as they are when they open.
void AppModel::setPresentedSheet(std::optional<PresentedSheet> sheet) {
  publish(presentedSheet_, sheet);
  if (sheet == PresentedSheet::settings) refreshCaptureSources();
}

void AppModel::dismissError() { publish(errorMessage_, std::optional<std::string>()); }

// Emplaced and reset in place: GCC -O3 warns falsely about moving a path out of an empty optional.
void AppModel::setExportURL(std::optional<std::filesystem::path> url) {
  if (exportURL_ == url) return;
  if (url)
    exportURL_.emplace(std::move(*url));
  else
    exportURL_.reset();
  changed_.emit();
}

void AppModel::dismissExport() { setExportURL(std::nullopt); }

} // namespace zemtrio
