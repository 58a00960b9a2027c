// The progression being built, the saved progressions, and progression playback through either transport.
#include "model/AppModel.h"

#include "model/Prepended.h"
#include "progression/TemplateRealization.h"
#include "theory/ChordEngine.h"
#include "theory/KeyEngine.h"
#include "theory/NoteNaming.h"
#include "theory/SuggestionEngine.h"

#include <algorithm>
#include <utility>

namespace zemtrio {

namespace {

std::vector<std::string> stepNames(const std::vector<ProgressionStep>& steps) {
  std::vector<std::string> names;
  names.reserve(steps.size());
  for (const ProgressionStep& step : steps) names.push_back(step.name);
  return names;
}

// The whole step is copied first, so its id and roman label carry over: the selection still finds
// the step, and a label stays right because transposeProgression moves the key by the same
// interval. Voicing notes are held to the MIDI range, so note 125 moved up by 5 becomes 127.
ProgressionStep transposed(const ProgressionStep& step, int semitones) {
  ProgressionStep result = step;
  result.name = ChordEngine::transpose(step.name, semitones, std::nullopt);
  if (result.voicingMIDIs)
    for (int& note : *result.voicingMIDIs) note = std::clamp(note + semitones, 0, 127);
  return result;
}

} // namespace

// The first chord of a progression resets the transposition and sets the key from that one name.
// Each later chord has the key worked out again from all the names. A locked key is left alone in
// both cases.
void AppModel::appendConfirmedChord(const DetectedChord& chord, const std::vector<int>& playedMIDIs) {
  if (progression_.empty()) {
    publish(transpose_, 0);
    if (!key_.locked) setKeyState(KeyEngine::infer(chord.name));
  }
  ProgressionStep step;
  step.name = chord.name;
  // The label is relative to the key as it stands now; the block below labels all steps again when
  // the key is worked out anew.
  step.roman = SuggestionEngine::romanNumeral(chord.name, key_);
  // Without played notes the voicing stays unset, and the deck then lights the chord by pitch
  // class instead of by exact note.
  if (!playedMIDIs.empty()) step.voicingMIDIs = playedMIDIs;
  std::vector<ProgressionStep> steps = progression_;
  steps.push_back(std::move(step));
  setProgression(std::move(steps));
  if (!key_.locked && progression_.size() > 1) {
    const KeyState best = KeyEngine::bestKey(stepNames(progression_));
    // Starting from a copy of key_ keeps its other fields. The tonic goes through setKeyState
    // before the mode does, so moving from C major to A minor passes through A major.
    KeyState key = key_;
    key.tonic = best.tonic;
    setKeyState(key);
    key.mode = best.mode;
    setKeyState(key);
    // This has to wait until both parts of the key are set, since romanNumeral reads key_. Earlier
    // labels were made against an older key: a G chord that was the fifth in C is the first once
    // the key becomes G.
    std::vector<ProgressionStep> relabelled = progression_;
    for (ProgressionStep& each : relabelled) each.roman = SuggestionEngine::romanNumeral(each.name, key_);
    setProgression(std::move(relabelled));
  }
  setLearnMode(LearnMode::progression);
  // The inputs that produced the chord are emptied once it is stored, so the same notes are not
  // still there as the next chord.
  publish(selectedMIDIs_, std::set<int>());
  publish(ukeFrets_, Ukulele::Frets{});
  listen_->clearCandidate();
  publish(previewedSuggestion_, std::optional<Suggestion>());
}

// Worked out afresh on each call from the step names and key_, so there is no cached list to
// invalidate when either changes.
std::vector<Suggestion> AppModel::suggestions() const {
  if (learnMode_ != LearnMode::progression || progression_.empty()) return {};
  return SuggestionEngine::suggestions(stepNames(progression_), key_, suggestionLimit);
}

// The preview is published before the sound setting is checked, so it shows even when sound is
// off.
void AppModel::previewSuggestion(const Suggestion& suggestion) {
  publish(previewedSuggestion_, std::optional<Suggestion>(suggestion));
  if (!settings_.soundEnabled) return;
  if (instrument_ == Instrument::ukulele)
    strum(Ukulele::fingeringMIDIs(suggestion.name));
  else
    playAudibleChord(ChordEngine::midiVoicing(suggestion.name, 4), previewSeconds, previewVelocity);
}

// The roman label is taken from the suggestion and the key is not worked out again, unlike in
// appendConfirmedChord. No voicing is stored either, so the deck shows this step by pitch class.
void AppModel::commitSuggestion(const Suggestion& suggestion) {
  ProgressionStep step;
  step.name = suggestion.name;
  step.roman = suggestion.roman;
  std::vector<ProgressionStep> steps = progression_;
  steps.push_back(std::move(step));
  setProgression(std::move(steps));
  publish(previewedSuggestion_, std::optional<Suggestion>());
}

void AppModel::applyTemplate(const ProgressionTemplate& progressionTemplate) {
  // The tonic is kept and just the mode comes from the template. It must be set before realize
  // runs, because realize turns the degrees into chords using key_.
  KeyState key = key_;
  key.mode = progressionTemplate.mode;
  setKeyState(key);
  setProgression(SuggestionEngine::realize(progressionTemplate.degrees, key_));
  publish(transpose_, 0);
  setLearnMode(LearnMode::progression);
  publish(presentedSheet_, std::optional<PresentedSheet>());
}

// Keeps the steps up to and including the given one: rewinding A B C D to B leaves A B. The id is
// taken by value because it is used again after setProgression has replaced the steps, when a
// reference into one of them could dangle. An unknown id changes nothing.
void AppModel::rewind(Uuid stepID) {
  const auto found =
      std::find_if(progression_.begin(), progression_.end(), [&](const ProgressionStep& s) { return s.id == stepID; });
  if (found == progression_.end()) return;
  setProgression({progression_.begin(), std::next(found)});
  publish(selectedProgressionStepID_, std::optional<Uuid>(stepID));
  publish(previewedSuggestion_, std::optional<Suggestion>());
}

void AppModel::deleteStep(const Uuid& stepID) {
  // Erasing from a copy keeps stepID valid during the search even if it refers to an id inside
  // progression_.
  std::vector<ProgressionStep> steps = progression_;
  std::erase_if(steps, [&](const ProgressionStep& step) { return step.id == stepID; });
  setProgression(std::move(steps));
  // While steps remain, the selected id is not touched. If it named the deleted step,
  // highlightedStep finds no match and lights nothing.
  if (!progression_.empty()) return;
  setLearnMode(LearnMode::identify);
  publish(selectedProgressionStepID_, std::optional<Uuid>());
}

// Playback stops before the steps go, so no transport is still running on them. The key is left as
// it was.
void AppModel::clearProgression() {
  stopProgressionPlayback(true);
  resetRepeatedChordConfirmation();
  setProgression({});
  setLearnMode(LearnMode::identify);
  publish(selectedProgressionStepID_, std::optional<Uuid>());
  publish(previewedSuggestion_, std::optional<Suggestion>());
  publish(transpose_, 0);
}

void AppModel::transposeProgression(int semitones) {
  if (semitones == 0 || progression_.empty()) return;
  // Remembered up front because stopProgressionPlayback clears the flag. Playback restarts at the
  // end, so its snapshot holds the moved steps and the new key.
  const bool wasPlaying = isProgressionPlaying_;
  if (wasPlaying) stopProgressionPlayback(true);
  std::vector<ProgressionStep> steps;
  steps.reserve(progression_.size());
  for (const ProgressionStep& step : progression_) steps.push_back(transposed(step, semitones));
  setProgression(std::move(steps));
  // A tonic that cannot be read as a pitch class leaves the key unchanged. The sum is passed on
  // unreduced, so pitch class 0 moved down by one arrives as -1 and spell has to accept values
  // outside 0 to 11. The second argument gives the spelling context: F when moving down, C when
  // moving up.
  if (const std::optional<int> tonic = NoteNaming::pitchClass(key_.tonic)) {
    KeyState key = key_;
    key.tonic = NoteNaming::spell(*tonic + semitones, semitones < 0 ? "F" : "C");
    setKeyState(key);
  }
  // Moves add up: +2 and then +3 gives 5. The count restarts from 0 with a first chord, a
  // template, a loaded progression or a clear.
  publish(transpose_, transpose_ + semitones);
  publish(previewedSuggestion_, std::optional<Suggestion>());
  if (wasPlaying) startProgressionPlayback();
}

// Does nothing for an empty progression. No entry of the same name is looked for, so saving twice
// under one name adds two entries, the newest in front.
void AppModel::saveCurrentProgression(const std::string& name) {
  if (progression_.empty()) return;
  SavedProgression saved;
  saved.name = name;
  saved.tonic = key_.tonic;
  saved.mode = key_.mode;
  saved.steps = progression_;
  saved.updatedAt = Date::now();
  publish(savedProgressions_, prepended(std::move(saved), savedProgressions_));
  persistProgressions();
}

void AppModel::loadProgression(const SavedProgression& progression) {
  stopProgressionPlayback(true);
  setProgression(progression.steps);
  // The key is restored unlocked, so chords added later can move it again.
  setKeyState({progression.tonic, progression.mode, false});
  publish(transpose_, 0);
  setLearnMode(LearnMode::progression);
  publish(workspace_, AppWorkspace::learn);
  publish(presentedSheet_, std::optional<PresentedSheet>());
}

void AppModel::deleteSavedProgression(const Uuid& id) {
  std::vector<SavedProgression> list = savedProgressions_;
  std::erase_if(list, [&](const SavedProgression& saved) { return saved.id == id; });
  publish(savedProgressions_, std::move(list));
  persistProgressions();
}

// Positions are read against the list as shown before any deletion: deleting one by one by position would shift
// the later positions onto other entries.
void AppModel::deleteSavedProgressions(const std::vector<std::size_t>& positions) {
  // Positions past the end are skipped, and a repeated one does no harm since the ids are only
  // searched for. With three entries, positions 0, 0 and 9 delete just the first. If no id is
  // left, the function returns without writing.
  std::vector<Uuid> ids;
  for (std::size_t position : positions)
    if (position < savedProgressions_.size()) ids.push_back(savedProgressions_[position].id);
  if (ids.empty()) return;
  std::vector<SavedProgression> list = savedProgressions_;
  std::erase_if(list, [&](const SavedProgression& saved) {
    return std::find(ids.begin(), ids.end(), saved.id) != ids.end();
  });
  publish(savedProgressions_, std::move(list));
  persistProgressions();
}

// The list as it stands is written at once, so writes reach the disk in the order of the edits.
void AppModel::persistProgressions() {
  store_->saveProgressions(savedProgressions_, environment_.main,
                           whileAlive([](AppModel& model, StoreResult<KeptAside> result) {
                             // Just a PlatformError is reported. The list in memory is not rolled
                             // back when the write fails, so the edit stays visible.
                             if (const auto* error = std::get_if<PlatformError>(&result))
                               model.setErrorMessage(progressionsSaveFailed + error->localizedDescription());
                           }));
}

// Both transports work from this copy, so later edits to the model reach a running playback only
// through updateRunningPlayback or a restart.
ProgressionPlaybackSnapshot AppModel::progressionSnapshot() const {
  ProgressionPlaybackSnapshot snapshot;
  snapshot.steps = progression_;
  snapshot.key = key_;
  snapshot.bpm = progressionBPM_;
  snapshot.style = settings_.playStyle;
  // At least one part is always on: chords mode off gives accompaniment alone, chords mode on
  // gives melody alone, and chords mode with solo mode gives both.
  snapshot.accompaniment = soloMode_ || !chordsMode_;
  snapshot.melody = chordsMode_;
  snapshot.difficulty = settings_.difficulty;
  snapshot.soloLoop = settings_.soloLoop;
  snapshot.seed = melodySeed_;
  snapshot.instrument = instrument_;
  snapshot.ukuleleStyle = settings_.effectiveUkuleleStyle();
  return snapshot;
}

// The playing flag is published before any sound is ready, so a second toggle during preparation
// stops instead of starting twice. The fresh generation id marks this run; callbacks carrying
// another id are ignored.
void AppModel::startProgressionPlayback() {
  if (progression_.empty()) return;
  publish(isProgressionPlaying_, true);
  const Uuid generation = Uuid::random();
  progressionGeneration_ = generation;
  const std::optional<MIDIDevice>& device = midi_->connectedDevice();
  // The MIDI route needs both the piano and a device that can receive. The ukulele, or a device
  // without a destination, plays through the audio route.
  if (instrument_ == Instrument::piano && device && device->destination) {
    // Noted for stopProgressionPlayback, which picks its way of sending the panic from this flag
    // and not from the device, which may be gone by then.
    midiRouteRunning_ = true;
    (void)midiProgression_->start(progressionSnapshot(), {midi_->platform(), *device->destination},
                                  [this, weak = weak_from_this(), generation](const ProgressionPosition& position) {
                                    environment_.main.post(weakly(weak, [generation, position](AppModel& model) {
                                      model.applyPosition(generation, position);
                                    }));
                                  });
    return;
  }
  startAudioRoute(generation);
}

void AppModel::startAudioRoute(const Uuid& generation) {
  // Preparation finishes later, so the task is kept for stopProgressionPlayback to cancel. The
  // generation check inside covers a reply that arrives after a stop all the same.
  progressionTask_ = audio_->prepareProgression(
      instrument_, whileAlive([generation](AppModel& model,
                                                                     const std::optional<PlatformError>& error) {
        if (model.progressionGeneration_ != generation) return;
        if (error) {
          model.failPlayback(generation, error->localizedDescription());
          return;
        }
        const std::shared_ptr<ProgressionAudioTransport>& transport = model.audio_->progressionTransport();
        if (!transport) {
          model.failPlayback(generation, noProgressionOutput);
          return;
        }
        // The transport's callbacks may run after the model is gone, so they hold it weakly and
        // touch it only in tasks on main. The executor is held by reference and must outlive them.
        const std::weak_ptr<AppModel> weak = model.weak_from_this();
        Executor& main = model.environment_.main;
        // The snapshot is taken here and not before preparation, so a tempo or mode changed while
        // waiting is already in it.
        transport->start(
            model.progressionSnapshot(),
            [&main, weak, generation](const ProgressionPosition& position) {
              main.post(weakly(weak, [generation, position](AppModel& m) { m.applyPosition(generation, position); }));
            },
            [&main, weak, generation](const std::string& message) {
              main.post(weakly(weak, [generation, message](AppModel& m) { m.failPlayback(generation, message); }));
            });
      }));
}

// A position can still be queued on main when playback stops. Without the check it would light
// notes again after the stop had cleared them.
void AppModel::applyPosition(const Uuid& generation, const ProgressionPosition& position) {
  if (progressionGeneration_ != generation) return;
  publish(progressionPlayIndex_, position.barIndex);
  publish(progressionSoundingMIDIs_, position.sounding);
  publish(progressionMelodyMIDIs_, position.melody);
}

// Stopping replaces the generation, so a second failure from the same run is dropped and the user
// gets one message for it.
void AppModel::failPlayback(const Uuid& generation, const std::string& message) {
  if (progressionGeneration_ != generation) return;
  stopProgressionPlayback(false);
  setErrorMessage(message);
}

void AppModel::stopProgressionPlayback(bool fade) {
  // Replaced first, so whatever the old run still has queued is stale before anything is torn
  // down. This also runs when nothing is playing, as on a change of device.
  progressionGeneration_ = Uuid::random();
  progressionTask_.cancel();
  progressionTask_ = {};
  (void)midiProgression_->stop();
  // Reading and clearing in one step means just the first stop after a MIDI run waits for the
  // halt; a further stop sends its panic directly.
  if (std::exchange(midiRouteRunning_, false))
    panicAfterMIDIHalt();
  else
    midi_->panic();
  if (const auto& transport = audio_->progressionTransport()) transport->stop(fade);
  publish(progressionSoundingMIDIs_, std::set<int>());
  publish(progressionMelodyMIDIs_, std::set<int>());
  publish(isProgressionPlaying_, false);
  publish(progressionPlayIndex_, 0);
}

// The transport's halt flushes the keyboard's queue on the transport's own queue: a panic sent before it would be
// dropped with what it flushes. The panic follows the halt; a playback started meanwhile keeps its notes.
void AppModel::panicAfterMIDIHalt() {
  // The stop has already replaced the id, so this is the id of the stopped state. A new start
  // replaces it again, the comparison fails and no panic is sent. The second hop returns to main,
  // where midi_ is used.
  const Uuid generation = progressionGeneration_;
  environment_.progressionMIDIQueue.post([&main = environment_.main, weak = weak_from_this(), generation] {
    main.post(weakly(weak, [generation](AppModel& model) {
      if (model.progressionGeneration_ == generation) model.midi_->panic();
    }));
  });
}

void AppModel::toggleProgressionPlayback() {
  if (isProgressionPlaying_)
    stopProgressionPlayback(true);
  else
    startProgressionPlayback();
}

void AppModel::restartPlaybackIfPlaying() {
  if (!isProgressionPlaying_) return;
  stopProgressionPlayback(true);
  startProgressionPlayback();
}

// Both transports get the new snapshot, whichever is running. The generation stays, so position
// callbacks of the current run still count.
void AppModel::updateRunningPlayback() {
  if (!isProgressionPlaying_) return;
  const ProgressionPlaybackSnapshot snapshot = progressionSnapshot();
  if (const auto& transport = audio_->progressionTransport()) transport->update(snapshot);
  midiProgression_->update(snapshot);
}

// The seed is kept even while stopped and is used by the next start.
void AppModel::newMelody() {
  melodySeed_ = drawSeed();
  restartPlaybackIfPlaying();
}

void AppModel::setSoloMode(bool on) {
  if (publish(soloMode_, on)) updateRunningPlayback();
}

void AppModel::setChordsMode(bool on) {
  if (publish(chordsMode_, on)) updateRunningPlayback();
}

void AppModel::setProgressionBPM(double bpm) {
  if (publish(progressionBPM_, bpm)) updateRunningPlayback();
}

void AppModel::setKey(const KeyState& key) { setKeyState(key); }

} // namespace zemtrio
