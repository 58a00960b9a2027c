#pragma once

#include "model/AppEnvironment.h"
#include "model/AppWorkspace.h"
#include "model/LearnMode.h"
#include "model/PresentedSheet.h"
#include "model/RepeatedChordCandidate.h"

#include "keyboard/ListenEngine.h"
#include "keyboard/MIDIService.h"
#include "loops/SavedLoop.h"
#include "looper/MIDILooper.h"
#include "midi/HeldNotes.h"
#include "midi/MIDIMessage.h"
#include "platform/backend/CaptureSource.h"
#include "platform/backend/KeyboardAudio.h"
#include "platform/runtime/ChangeSignal.h"
#include "platform/runtime/TaskHandle.h"
#include "platform/runtime/Weakly.h"
#include "playback/NativeAudioEngine.h"
#include "playback/ProgressionMIDITransport.h"
#include "progression/Instrument.h"
#include "progression/ProgressionPlaybackSnapshot.h"
#include "progression/ProgressionPosition.h"
#include "progression/ProgressionStep.h"
#include "progression/ProgressionTemplate.h"
#include "progression/SavedProgression.h"
#include "core/Uuid.h"
#include "store/AppSettings.h"
#include "store/LocalStore.h"
#include "theory/DetectedChord.h"
#include "theory/KeyState.h"
#include "theory/Suggestion.h"
#include "theory/Ukulele.h"
#include "theory/UkuleleCell.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

namespace zemtrio {

// The one object behind the interface: it owns every service, holds everything the screen shows, and turns what
// is played and tapped into chords, progressions, playback and loops. Every button, menu and shortcut of the app
// calls one of its operations, and so do the tests and `zemtrio-cli batch`'s model sessions.
//
// Threads: everything runs on the environment's main executor: the operations, the observable state, `changed`,
// and every delayed action and completion (each holds the model weakly). Made with make(); start() once.
class AppModel : public std::enable_shared_from_this<AppModel> {
public:
  static constexpr double settleDelay = 0.35;
  static constexpr double candidateLifetime = 3;
  static constexpr double fretFlashSeconds = 0.18;
  static constexpr double tapSeconds = 0.75;
  static constexpr int tapVelocity = 100;
  static constexpr double strumStepSeconds = 0.009;
  static constexpr double previewSeconds = 1.4;
  static constexpr int previewVelocity = 92;
  static constexpr double strumBarSeconds = 1.2;
  static constexpr double strumVelocity = 0.72;
  static constexpr int suggestionLimit = 6;
  static constexpr int highestFret = 12;
  static constexpr const char* untitledProgression = "Untitled progression";

  static constexpr const char* loopSaveFailed = "Loop save failed: ";
  static constexpr const char* loopDuplicationFailed = "Loop duplication failed: ";
  static constexpr const char* loopDeletionFailed = "Loop deletion failed: ";
  static constexpr const char* midiExportFailed = "MIDI export failed: ";
  static constexpr const char* progressionsSaveFailed = "Saving progressions failed: ";
  static constexpr const char* settingsSaveFailed = "Saving settings failed: ";
  static constexpr const char* noProgressionOutput = "No way to play the progression: connect a MIDI keyboard or an "
                                                     "audio output and try again.";
  static constexpr const char* alreadyRunning =
      "Zemtrio is already running. Your work is kept by the Zemtrio that is open; close it to use this one.";

  static std::shared_ptr<AppModel> make(AppEnvironment environment);
  ~AppModel();
  AppModel(const AppModel&) = delete;
  AppModel& operator=(const AppModel&) = delete;

  // ----- Start-up and events (the services) -----
  // Loads the stored state and connects the services, once; `done` (optional) runs when it has finished.
  void start(std::function<void()> done = {});
  bool started() const noexcept { return started_; }
  bool startupFinished() const noexcept { return startupFinished_; }
  // The window stopped being the active one: everything that sounds stops, nothing is discarded.
  void sceneBecameInactive();
  // One message of the keyboard, in arrival order (the MIDI service's messages come here on their own).
  void receiveMIDI(const MIDIMessage& message);

  // ----- Chord input -----
  void tapOnScreenKey(int midi);
  void tapFret(int string, int fret);
  void confirmChord();
  void resetInput();
  void toggleChordModeSelector();
  void selectLearnMode(LearnMode mode);
  void switchInstrument(Instrument instrument);
  void toggleInstrument();

  // ----- Progressions -----
  std::vector<Suggestion> suggestions() const;
  void previewSuggestion(const Suggestion& suggestion);
  void commitSuggestion(const Suggestion& suggestion);
  void applyTemplate(const ProgressionTemplate& progressionTemplate);
  // By value: the identity may be read from the progression this replaces.
  void rewind(Uuid stepID);
  void deleteStep(const Uuid& stepID);
  void clearProgression();
  void transposeProgression(int semitones);
  void saveCurrentProgression(const std::string& name);
  void loadProgression(const SavedProgression& progression);
  void deleteSavedProgression(const Uuid& id);
  // The saved-progressions list's deletion: the entries at these positions of the list as shown (positions
  // outside it are ignored), each deleted by its identity.
  void deleteSavedProgressions(const std::vector<std::size_t>& positions);
  void startProgressionPlayback();
  void stopProgressionPlayback(bool fade);
  // The play button: stops with a fade while playing, else starts.
  void toggleProgressionPlayback();
  // A new seed for the generated solo; a running playback starts again with it.
  void newMelody();
  void setSoloMode(bool on);
  void setChordsMode(bool on);
  void setProgressionBPM(double bpm);
  void setKey(const KeyState& key);
  ProgressionPlaybackSnapshot progressionSnapshot() const;

  // ----- The looper, loops and settings -----
  // Created on first use.
  MIDILooper& looper();
  void openLooper();
  // Back to the learn workspace: the looper's playback stops and its audio is left.
  void leaveLooper();
  void saveCurrentLoop(const std::optional<std::string>& name);
  // Loads a saved loop into the looper. When the looper holds a loop that is not saved as it stands, the loop
  // waits in `loopAwaitingConfirmation` for confirmLoadLoop() or cancelLoadLoop().
  void loadLoop(const SavedLoop& loop);
  void confirmLoadLoop();
  void cancelLoadLoop();
  void duplicateLoop(const SavedLoop& loop);
  void deleteLoop(const Uuid& id);
  void exportLoop(const SavedLoop& loop);
  void createProgressionFromCurrentLoop();
  // True when the looper holds a loop that is not in the saved loops as it stands.
  bool hasUnsavedLoop() const;
  void updateSettings(const std::function<void(AppSettings&)>& change);
  void selectMIDIDevice(const std::optional<MIDIDevice>& device);
  // Stored, and told to the backend: on joins our audio ports to the system's now.
  void setAutoConnectAudioPorts(bool on);
  // Which sound the looper records as the keyboard's: stored, and told to the backend, which joins our inputs to it.
  void selectKeyboardAudio(const KeyboardAudioChoice& choice);

  // ----- The screen's own state -----
  void setPresentedSheet(std::optional<PresentedSheet> sheet);
  // The alert was dismissed.
  void dismissError();
  // The share sheet was dismissed.
  void dismissExport();

  // ----- Observable state (`changed` tells when any of it changed) -----
  AppWorkspace workspace() const noexcept { return workspace_; }
  bool showingChordModeSelector() const noexcept { return showingChordModeSelector_; }
  LearnMode learnMode() const noexcept { return learnMode_; }
  std::optional<PresentedSheet> presentedSheet() const noexcept { return presentedSheet_; }
  const std::set<int>& selectedMIDIs() const noexcept { return selectedMIDIs_; }
  const std::set<int>& externalHeldMIDIs() const noexcept { return externalHeldMIDIs_; }
  const std::optional<DetectedChord>& lastIdentifiedChord() const noexcept { return lastIdentifiedChord_; }
  const std::vector<int>& lastIdentifiedMIDIs() const noexcept { return lastIdentifiedMIDIs_; }
  const std::set<int>& progressionSoundingMIDIs() const noexcept { return progressionSoundingMIDIs_; }
  const std::set<int>& progressionMelodyMIDIs() const noexcept { return progressionMelodyMIDIs_; }
  Instrument instrument() const noexcept { return instrument_; }
  const Ukulele::Frets& ukeFrets() const noexcept { return ukeFrets_; }
  const std::vector<UkuleleCell>& fretFlashes() const noexcept { return fretFlashes_; }
  const std::vector<ProgressionStep>& progression() const noexcept { return progression_; }
  const KeyState& key() const noexcept { return key_; }
  const AppSettings& settings() const noexcept { return settings_; }
  const std::vector<SavedProgression>& savedProgressions() const noexcept { return savedProgressions_; }
  const std::vector<SavedLoop>& savedLoops() const noexcept { return savedLoops_; }
  const std::optional<Suggestion>& previewedSuggestion() const noexcept { return previewedSuggestion_; }
  const std::optional<Uuid>& selectedProgressionStepID() const noexcept { return selectedProgressionStepID_; }
  int transpose() const noexcept { return transpose_; }
  bool soloMode() const noexcept { return soloMode_; }
  bool chordsMode() const noexcept { return chordsMode_; }
  double progressionBPM() const noexcept { return progressionBPM_; }
  bool isProgressionPlaying() const noexcept { return isProgressionPlaying_; }
  int progressionPlayIndex() const noexcept { return progressionPlayIndex_; }
  const std::optional<std::filesystem::path>& exportURL() const noexcept { return exportURL_; }
  const std::optional<std::string>& errorMessage() const noexcept { return errorMessage_; }
  const std::optional<SavedLoop>& loopAwaitingConfirmation() const noexcept { return loopAwaitingConfirmation_; }
  // What our inputs can record, as the backend listed it when the settings opened, or when the audio route (what we
  // play on, or the server) or the MIDI devices changed while they were open.
  const std::vector<CaptureSource>& captureSources() const noexcept { return captureSources_; }
  ChangeSignal& changed() noexcept { return changed_; }

  // Derived, computed on every read.
  std::optional<DetectedChord> detectedChord() const;
  std::string effectiveSpellingKey() const;
  bool isBuildingUkuleleChord() const;
  bool hasOnScreenInput() const;

  // Whether sound goes to a stand-in for the audio server (none runs): the audio route says why.
  bool soundIsSimulated() const { return environment_.backend.isSimulated(); }
  // The audio server in use as a user knows it ("PipeWire 0.3.65", "JACK"), else why none runs (the route).
  std::string audioServer() const;
  // The settings' keyboard-audio choice, as the backend takes it.
  KeyboardAudioChoice keyboardAudioChoice() const;

  // The services, for the interface's own views of them.
  MIDIService& midi() noexcept { return *midi_; }
  ListenEngine& listen() noexcept { return *listen_; }
  const ListenEngine& listen() const noexcept { return *listen_; }
  NativeAudioEngine& audio() noexcept { return *audio_; }
  LocalStore& store() noexcept { return *store_; }
  std::uint64_t melodySeed() const noexcept { return melodySeed_; }

private:
  explicit AppModel(AppEnvironment environment);
  void subscribeToServices();

  // Input (chords from keys, frets and the keyboard).
  void trackExternalHeld(const MIDIMessage& message);
  void updateLastIdentifiedChord(const MIDIMessage& message, bool beginsNewGesture);
  void handleRepeatedChordConfirmation(const MIDIMessage& message, bool beginsNewGesture);
  void noteOnInGesture(long long gesture);
  void finalizePhysicalChordGesture(long long gestureID);
  void resetRepeatedChordConfirmation();
  void rememberIdentifiedChordIfAvailable(const std::vector<int>& midis);
  void clearRememberedChord();
  std::optional<DetectedChord> identify(const std::vector<int>& midis, bool ignoreBass) const;
  std::vector<int> ringingUkuleleMIDIs() const;
  void flashFret(UkuleleCell cell);
  void strum(const std::vector<int>& midis);

  // Progressions.
  void appendConfirmedChord(const DetectedChord& chord, const std::vector<int>& playedMIDIs);
  void startAudioRoute(const Uuid& generation);
  void applyPosition(const Uuid& generation, const ProgressionPosition& position);
  void failPlayback(const Uuid& generation, const std::string& message);
  void updateRunningPlayback();
  void restartPlaybackIfPlaying();
  void panicAfterMIDIHalt();
  void persistProgressions();

  // Loops and settings.
  void replaceLoop(const SavedLoop& loop);
  void prepareLoopAudio();
  void saveSettings();
  void applySettingsToServices();
  // The backend hears the keyboard-audio choice and the keyboard it is for, whenever either changed since it
  // was told last; from the settings' load on.
  void tellBackendTheKeyboardAudio();
  void refreshCaptureSources();
  void midiServiceChanged();
  void reportLoopFailure(const char* prefix, const PlatformError& error);

  // Services and events.
  void loadStoredState(std::function<void()> done);
  // What start-up loads, gathered until all three have arrived.
  struct StoredState {
    std::optional<StoreLoad<AppSettings>> settings;
    std::optional<StoreLoad<std::vector<SavedProgression>>> progressions;
    std::optional<StoreLoad<std::vector<SavedLoop>>> loops;
    std::function<void()> done;
  };
  void finishStartWhenLoaded(StoredState& state);
  void takeStoreLock(std::function<void(bool)> done);
  void connectServices();
  void handleMIDIConnection(const std::optional<MIDIDevice>& device);
  void handleInterruption();
  void silenceEverything();
  void playAudibleNote(int midi, int velocity, double duration);
  void playAudibleChord(const std::vector<int>& midis, double duration, int velocity);
  bool hasMIDIDestination() const;
  bool hasMIDISource() const;
  std::optional<std::filesystem::path> loopStoreRoot() const;
  std::uint64_t drawSeed();
  double drawUnit();

  // Setters of the observable fields with observers: each assignment runs its observer.
  void setLearnMode(LearnMode mode);
  void setProgression(std::vector<ProgressionStep> steps);
  void setKeyState(KeyState key);
  void setSettings(AppSettings settings);
  void setErrorMessage(std::string message);
  void tellAboutUnclaimedAudio(const StoreResult<std::vector<std::filesystem::path>>& moved);
  void setExportURL(std::optional<std::filesystem::path> url);

  // A new value of an observable field, announced when it differs.
  template <typename Value> bool publish(Value& field, Value value) {
    if (field == value) return false;
    field = std::move(value);
    changed_.emit();
    return true;
  }
  // A callback that calls `action(model, arguments...)` only while the model lives.
  template <typename Action> auto whileAlive(Action action) {
    return [weak = weak_from_this(), action = std::move(action)](auto&&... arguments) mutable {
      if (const std::shared_ptr<AppModel> model = weak.lock())
        action(*model, std::forward<decltype(arguments)>(arguments)...);
    };
  }
  // Runs `action` on the main executor after `seconds`, while the model lives.
  TaskHandle after(double seconds, std::function<void(AppModel&)> action);

  AppEnvironment environment_;
  ChangeSignal changed_;

  // Observable state.
  AppWorkspace workspace_ = AppWorkspace::learn;
  bool showingChordModeSelector_ = false;
  LearnMode learnMode_ = LearnMode::identify;
  std::optional<PresentedSheet> presentedSheet_;
  std::set<int> selectedMIDIs_;
  std::set<int> externalHeldMIDIs_;
  std::optional<DetectedChord> lastIdentifiedChord_;
  std::vector<int> lastIdentifiedMIDIs_;
  std::set<int> progressionSoundingMIDIs_;
  std::set<int> progressionMelodyMIDIs_;
  Instrument instrument_ = Instrument::piano;
  Ukulele::Frets ukeFrets_{};
  std::vector<UkuleleCell> fretFlashes_;
  std::vector<ProgressionStep> progression_;
  KeyState key_;
  AppSettings settings_;
  std::vector<SavedProgression> savedProgressions_;
  std::vector<SavedLoop> savedLoops_;
  std::optional<Suggestion> previewedSuggestion_;
  std::optional<Uuid> selectedProgressionStepID_;
  int transpose_ = 0;
  bool soloMode_ = false;
  bool chordsMode_ = false;
  double progressionBPM_ = 120;
  bool isProgressionPlaying_ = false;
  int progressionPlayIndex_ = 0;
  std::optional<std::filesystem::path> exportURL_;
  std::optional<std::string> errorMessage_;
  std::optional<SavedLoop> loopAwaitingConfirmation_;
  std::vector<CaptureSource> captureSources_;

  // Services, in the order they are made.
  std::shared_ptr<MIDIService> midi_;
  std::unique_ptr<ListenEngine> listen_;
  std::shared_ptr<NativeAudioEngine> audio_;
  std::unique_ptr<LocalStore> store_;
  std::shared_ptr<ProgressionMIDITransport> midiProgression_;
  std::shared_ptr<MIDILooper> looper_;

  // Gestures on the external keyboard.
  HeldNotes physicalKeys_;
  long long physicalGestureSequence_ = 0;
  std::optional<long long> activePhysicalGestureID_;
  long long physicalGestureRevision_ = 0;
  long long processedPhysicalGestureRevision_ = -1;
  std::optional<RepeatedChordCandidate> physicalGestureSnapshot_;
  std::optional<RepeatedChordCandidate> repeatedChordCandidate_;
  TaskHandle repeatedChordTask_;
  std::optional<long long> confirmedPhysicalGestureID_;

  // Progression playback.
  TaskHandle progressionTask_;
  // The MIDI transport has a run whose halt is still to come.
  bool midiRouteRunning_ = false;
  Uuid progressionGeneration_ = Uuid::random();
  std::uint64_t melodySeed_ = 1;
  std::mt19937_64 random_;

  // What the backend was told last about the keyboard's audio; none before the settings loaded.
  struct ToldKeyboardAudio {
    KeyboardAudioChoice choice;
    std::optional<KeyboardIdentity> keyboard;
  };
  std::optional<ToldKeyboardAudio> toldKeyboardAudio_;
  // The MIDI devices when the capture sources were last listed.
  std::vector<MIDIDevice> devicesAtSourceListing_;

  std::vector<ChangeSignal::Subscription> cancellables_;
  bool started_ = false;
  bool startupFinished_ = false;
};

} // namespace zemtrio
