#pragma once

#include "model/AppEnvironment.h"
#include "model/AppWorkspace.h"
#include "model/ChordGesture.h"
#include "model/ComputerKeys.h"
#include "model/ErrorAlert.h"
#include "model/LearnMode.h"
#include "model/LooperWorkspace.h"
#include "model/ModelNotice.h"
#include "model/ModelServices.h"
#include "model/PresentedSheet.h"
#include "model/ReplacedProgression.h"
#include "model/ProgressionPlayback.h"
#include "model/Publish.h"
#include "model/SavedItems.h"
#include "model/ServiceEvents.h"
#include "model/StoredState.h"

#include "core/Uuid.h"
#include "midi/HeldNotes.h"
#include "midi/MIDIMessage.h"
#include "platform/runtime/ChangeSignal.h"
#include "platform/runtime/TaskHandle.h"
#include "progression/ProgressionTemplate.h"
#include "theory/DetectedChord.h"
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
#include <vector>

namespace zemtrio {

// The one object behind the interface: every button, menu and shortcut of the app calls one of its operations, and
// so do the tests and `zemtrio-cli batch`'s model sessions. It holds the learn screen's own state (the chord input,
// the mode, the sheet, the settings) and is a front over parts with one concern each: the keyboard's chord gesture,
// the progression and its playback, the saved progressions and loops, the looper workspace, and the services'
// events. The parts announce their changes on the model's `changed`.
//
// Threads: everything runs on the environment's main executor: the operations, the observable state, `changed`,
// and every delayed action and completion (each holds the model or its part weakly). Made with make(); start()
// once.
class AppModel : public std::enable_shared_from_this<AppModel> {
public:
  static constexpr double candidateLifetime = ModelServices::candidateLifetime;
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
  static constexpr const char* nothingToKeep = "Nothing played to keep";

  static constexpr const char* loopSaveFailed = SavedItems::loopSaveFailed;
  static constexpr const char* loopDuplicationFailed = SavedItems::loopDuplicationFailed;
  static constexpr const char* loopDeletionFailed = SavedItems::loopDeletionFailed;
  static constexpr const char* midiExportFailed = SavedItems::midiExportFailed;
  static constexpr const char* progressionsSaveFailed = SavedItems::progressionsSaveFailed;
  static constexpr const char* settingsSaveFailed = ServiceEvents::settingsSaveFailed;
  static constexpr const char* noProgressionOutput = ProgressionPlayback::noProgressionOutput;
  static constexpr const char* alreadyRunning = ServiceEvents::alreadyRunning;

  static std::shared_ptr<AppModel> make(AppEnvironment environment);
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
  ComputerKeys& computerKeys() noexcept { return computerKeys_; }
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
  // What a template or Clear replaced, while the progression is still what replaced it; undoProgressionReplacement()
  // brings it back (steps, key, transposition and mode).
  const ReplacedProgression* undoableReplacement() const;
  void undoProgressionReplacement();
  void transposeProgression(int semitones);
  void saveCurrentProgression(const std::string& name) { saved_->saveProgression(name, key(), progression()); }
  void loadProgression(const SavedProgression& progression);
  void deleteSavedProgression(const Uuid& id) { saved_->deleteProgression(id); }
  // The saved-progressions list's deletion: the entries at these positions of the list as shown (positions
  // outside it are ignored), each deleted by its identity.
  void deleteSavedProgressions(const std::vector<std::size_t>& positions) { saved_->deleteProgressions(positions); }
  void startProgressionPlayback() { playback_->start(); }
  void stopProgressionPlayback(bool fade) { playback_->stop(fade); }
  // The play button: stops with a fade while playing, else starts.
  void toggleProgressionPlayback() { playback_->toggle(); }
  // A new seed for the generated solo; a running playback starts again with it.
  void newMelody() { playback_->newMelody(drawSeed()); }
  void setSoloMode(bool on) { playback_->setSoloMode(on); }
  void setChordsMode(bool on) { playback_->setChordsMode(on); }
  void setProgressionBPM(double bpm) { playback_->setBPM(bpm); }
  void setKey(const KeyState& key) { playback_->setKey(key); }
  ProgressionPlaybackSnapshot progressionSnapshot() const { return playback_->snapshot(); }

  // ----- The looper, loops and settings -----
  MIDILooper& looper() { return looperWorkspace_->looper(); } // created on first use
  void openLooper();
  // "Keep that": what was just played, as a new loop in the looper (asked first over an unsaved one, as loading is).
  void keepThat(PhraseChoice choice);
  // Back to the learn workspace: the looper's playback stops and its audio is left.
  void leaveLooper() { looperWorkspace_->leave(); }
  void saveCurrentLoop(const std::optional<std::string>& name) { saved_->saveCurrentLoop(name); }
  // Loads a saved loop into the looper. When the looper holds a loop that is not saved as it stands, the loop
  // waits in `loopAwaitingConfirmation` for confirmLoadLoop() or cancelLoadLoop().
  void loadLoop(const SavedLoop& loop) { saved_->loadLoop(loop); }
  void confirmLoadLoop() { saved_->confirmLoadLoop(); }
  void cancelLoadLoop() { saved_->cancelLoadLoop(); }
  void duplicateLoop(const SavedLoop& loop) { saved_->duplicateLoop(loop); }
  void deleteLoop(const Uuid& id) { saved_->deleteLoop(id); }
  void exportLoop(const SavedLoop& loop) { saved_->exportLoop(loop); }
  void createProgressionFromCurrentLoop(); // and says which progression it saved
  bool hasUnsavedLoop() const { return saved_->hasUnsavedLoop(); } // not in the saved loops as it stands
  void updateSettings(const std::function<void(AppSettings&)>& change);
  void selectMIDIDevice(const std::optional<MIDIDevice>& device);
  // Stored, and told to the backend: on joins our audio ports to the system's now.
  void setAutoConnectAudioPorts(bool on);
  // Which sound the looper records as the keyboard's: stored, and told to the backend, which joins our inputs to it.
  void selectKeyboardAudio(const KeyboardAudioChoice& choice);

  // ----- The screen's own state -----
  void setPresentedSheet(std::optional<PresentedSheet> sheet);
  // The alert, or the share sheet, was dismissed.
  void dismissError() { alert_.dismiss(); }
  void dismissExport() { saved_->dismissExport(); }
  ModelNotice& notice() noexcept { return notice_; }

  // ----- Observable state (`changed` tells when any of it changed) -----
  AppWorkspace workspace() const noexcept { return looperWorkspace_->workspace(); }
  bool showingChordModeSelector() const noexcept { return showingChordModeSelector_; }
  LearnMode learnMode() const noexcept { return learnMode_; }
  std::optional<PresentedSheet> presentedSheet() const noexcept { return presentedSheet_; }
  const std::set<int>& selectedMIDIs() const noexcept { return selectedMIDIs_; }
  const std::set<int>& externalHeldMIDIs() const noexcept { return externalHeldMIDIs_; }
  const std::optional<DetectedChord>& lastIdentifiedChord() const noexcept { return lastIdentifiedChord_; }
  const std::vector<int>& lastIdentifiedMIDIs() const noexcept { return lastIdentifiedMIDIs_; }
  const std::set<int>& progressionSoundingMIDIs() const noexcept { return playback_->soundingMIDIs(); }
  const std::set<int>& progressionMelodyMIDIs() const noexcept { return playback_->melodyMIDIs(); }
  Instrument instrument() const noexcept { return instrument_; }
  const Ukulele::Frets& ukeFrets() const noexcept { return ukeFrets_; }
  const std::vector<UkuleleCell>& fretFlashes() const noexcept { return fretFlashes_; }
  const std::vector<ProgressionStep>& progression() const noexcept { return playback_->steps(); }
  const KeyState& key() const noexcept { return playback_->key(); }
  const AppSettings& settings() const noexcept { return settings_; }
  const std::vector<SavedProgression>& savedProgressions() const noexcept { return saved_->progressions(); }
  const std::vector<SavedLoop>& savedLoops() const noexcept { return saved_->loops(); }
  const std::optional<Suggestion>& previewedSuggestion() const noexcept { return previewedSuggestion_; }
  const std::optional<Uuid>& selectedProgressionStepID() const noexcept { return selectedProgressionStepID_; }
  int transpose() const noexcept { return playback_->transpose(); }
  bool soloMode() const noexcept { return playback_->soloMode(); }
  bool chordsMode() const noexcept { return playback_->chordsMode(); }
  double progressionBPM() const noexcept { return playback_->bpm(); }
  bool isProgressionPlaying() const noexcept { return playback_->isPlaying(); }
  int progressionPlayIndex() const noexcept { return playback_->playIndex(); }
  const std::optional<std::filesystem::path>& exportURL() const noexcept { return saved_->exportURL(); }
  const std::optional<std::string>& errorMessage() const noexcept { return alert_.message(); }
  const std::optional<SavedLoop>& loopAwaitingConfirmation() const noexcept {
    return saved_->loopAwaitingConfirmation();
  }
  // What our inputs can record, as the backend listed it when the settings opened, or when the audio route (what we
  // play on, or the server) or the MIDI devices changed while they were open.
  const std::vector<CaptureSource>& captureSources() const noexcept { return events_->captureSources(); }
  ChangeSignal& changed() noexcept { return changed_; }

  // Derived, computed on every read.
  std::optional<DetectedChord> detectedChord() const;
  std::string effectiveSpellingKey() const;
  bool isBuildingUkuleleChord() const;
  bool hasOnScreenInput() const;

  // Whether sound goes to a stand-in for the audio server (none runs): the audio route says why.
  bool soundIsSimulated() const { return environment_.backend.isSimulated(); }
  // The audio server in use as a user knows it ("PipeWire 0.3.65", "JACK"), else why none runs (the route).
  std::string audioServer() const { return events_->audioServer(); }
  // The settings' keyboard-audio choice, as the backend takes it.
  KeyboardAudioChoice keyboardAudioChoice() const;

  // The services, for the interface's own views of them.
  MIDIService& midi() noexcept { return *services_.midi; }
  ListenEngine& listen() noexcept { return *services_.listen; }
  const ListenEngine& listen() const noexcept { return *services_.listen; }
  NativeAudioEngine& audio() noexcept { return *services_.audio; }
  LocalStore& store() noexcept { return *services_.store; }
  std::uint64_t melodySeed() const noexcept { return playback_->melodySeed(); }

private:
  explicit AppModel(AppEnvironment environment);
  // Input (chords from keys, frets and the keyboard).
  void followHeldKeys(const MIDIMessage& message);
  void updateLastIdentifiedChord(const MIDIMessage& message, bool beginsNewGesture);
  void followChordGesture(const MIDIMessage& message, bool beginsNewGesture);
  void rememberIdentifiedChordIfAvailable(const std::vector<int>& midis);
  void clearRememberedChord();
  std::optional<DetectedChord> identify(const std::vector<int>& midis, bool ignoreBass) const;
  std::vector<int> ringingUkuleleMIDIs() const;
  void flashFret(UkuleleCell cell);
  void strum(const std::vector<int>& midis);
  void playAudibleNote(int midi, int velocity, double duration);
  void playAudibleChord(const std::vector<int>& midis, double duration, int velocity);

  // The progression as it is built (its numerals by the theory's rules), a saved loop opened, and the settings.
  void appendConfirmedChord(const DetectedChord& chord, const std::vector<int>& playedMIDIs);
  void relabelSteps();
  void replaceLoop(const SavedLoop& loop);
  void saveSettings();
  void applySettingsToServices();
  void applyListenSettings();

  // Start-up and events.
  void finishStart(const StoredState& state, const std::function<void()>& done);
  void handleMIDIConnection(const std::optional<MIDIDevice>& device);
  void handleInterruption();
  void silenceEverything();
  std::uint64_t drawSeed();
  double drawUnit();

  // Setters of the observable fields with observers: each assignment runs its observer.
  void setLearnMode(LearnMode mode);
  void keepForUndo(ReplacedProgression::By by);
  void setSettings(AppSettings settings);

  // Runs `action` on the main executor after `seconds`, while the model lives.
  TaskHandle after(double seconds, std::function<void(AppModel&)> action);

  AppEnvironment environment_;
  ChangeSignal changed_;
  ModelServices services_;
  ErrorAlert alert_{changed_};
  ModelNotice notice_{environment_.main, changed_};

  // The learn screen's state.
  bool showingChordModeSelector_ = false;
  LearnMode learnMode_ = LearnMode::identify;
  std::optional<PresentedSheet> presentedSheet_;
  std::set<int> selectedMIDIs_;
  std::set<int> externalHeldMIDIs_;
  std::optional<DetectedChord> lastIdentifiedChord_;
  std::vector<int> lastIdentifiedMIDIs_;
  Instrument instrument_ = Instrument::piano;
  Ukulele::Frets ukeFrets_{};
  std::vector<UkuleleCell> fretFlashes_;
  AppSettings settings_;
  std::optional<Suggestion> previewedSuggestion_;
  std::optional<Uuid> selectedProgressionStepID_;
  std::optional<ReplacedProgression> replacedProgression_;
  HeldNotes physicalKeys_;    // the keys held on the MIDI keyboard
  ComputerKeys computerKeys_; // and on the computer's: together they hold externalHeldMIDIs_
  std::mt19937_64 random_;
  bool started_ = false;
  bool startupFinished_ = false;

  // The parts. The saved loops are the looper's, so the looper comes first; playback goes first when the model
  // goes, so that a run stops before the rest.
  ChordGesture chordGesture_;
  std::shared_ptr<LooperWorkspace> looperWorkspace_;
  std::shared_ptr<SavedItems> saved_;
  std::shared_ptr<ServiceEvents> events_;
  std::shared_ptr<ProgressionPlayback> playback_;
};

} // namespace zemtrio
