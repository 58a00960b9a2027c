// Chord input: keys tapped on screen, frets, and the external keyboard's held notes and gestures.
#include "model/AppModel.h"

#include "midi/MIDIMessageKind.h"
#include "progression/ProgressionPlaybackPlanner.h"
#include "theory/ChordEngine.h"

#include <algorithm>

namespace zemtrio {

namespace {

bool isNoteStatus(const MIDIMessage& message) { return message.status >= 0x80 && message.status <= 0x9F; }

std::vector<int> sorted(const std::set<int>& notes) { return {notes.begin(), notes.end()}; }

} // namespace

std::optional<DetectedChord> AppModel::identify(const std::vector<int>& midis, bool ignoreBass) const {
  return ChordEngine::detect(midis, effectiveSpellingKey(), ignoreBass);
}

std::vector<int> AppModel::ringingUkuleleMIDIs() const { return Ukulele::ringingMIDIs(ukeFrets_); }

bool AppModel::isBuildingUkuleleChord() const {
  return std::any_of(ukeFrets_.begin(), ukeFrets_.end(), [](const std::optional<int>& fret) { return fret.has_value(); });
}

bool AppModel::hasOnScreenInput() const {
  return instrument_ == Instrument::ukulele ? isBuildingUkuleleChord() : !selectedMIDIs_.empty();
}

// The first source that names a chord: keys held on the keyboard, the screen's instrument, the listener, the
// remembered chord. Notes that name nothing (a chord let go key by key) leave the next source showing.
std::optional<DetectedChord> AppModel::detectedChord() const {
  if (std::optional<DetectedChord> held = identify(sorted(externalHeldMIDIs_), false)) return held;
  if (instrument_ == Instrument::piano)
    if (std::optional<DetectedChord> tapped = identify(sorted(selectedMIDIs_), false)) return tapped;
  if (instrument_ == Instrument::ukulele && isBuildingUkuleleChord())
    if (std::optional<DetectedChord> fretted = identify(ringingUkuleleMIDIs(), true)) return fretted;
  if (settings_.listenEnabled && listen_->candidate()) return listen_->candidate();
  if (learnMode_ == LearnMode::identify) return lastIdentifiedChord_;
  return std::nullopt;
}

// Main thread, in arrival order.
void AppModel::receiveMIDI(const MIDIMessage& message) {
  const bool beginsNewGesture = message.kind() == MIDIMessageKind::noteOn && physicalKeys_.empty();
  listen_->keyTonic = effectiveSpellingKey();
  listen_->receive(message);
  trackExternalHeld(message);
  updateLastIdentifiedChord(message, beginsNewGesture);
  handleRepeatedChordConfirmation(message, beginsNewGesture);
  if (looper_) looper_->receive(message);
}

void AppModel::trackExternalHeld(const MIDIMessage& message) {
  if (physicalKeys_.take(message)) publish(externalHeldMIDIs_, physicalKeys_.notes());
}

void AppModel::clearRememberedChord() {
  publish(lastIdentifiedChord_, std::optional<DetectedChord>());
  publish(lastIdentifiedMIDIs_, std::vector<int>());
}

void AppModel::rememberIdentifiedChordIfAvailable(const std::vector<int>& midis) {
  if (learnMode_ != LearnMode::identify) return;
  std::optional<DetectedChord> chord = identify(midis, false);
  if (!chord) return;
  publish(lastIdentifiedChord_, std::move(chord));
  publish(lastIdentifiedMIDIs_, midis);
}

void AppModel::updateLastIdentifiedChord(const MIDIMessage& message, bool beginsNewGesture) {
  const MIDIMessageKind kind = message.kind();
  if (learnMode_ != LearnMode::identify || (kind != MIDIMessageKind::noteOn && kind != MIDIMessageKind::noteOff))
    return;
  if (beginsNewGesture) clearRememberedChord();
  rememberIdentifiedChordIfAvailable(sorted(externalHeldMIDIs_));
}

// A chord played twice as two gestures joins the progression. Chords played while the looper is open are the
// loop's music, never the progression's.
void AppModel::handleRepeatedChordConfirmation(const MIDIMessage& message, bool beginsNewGesture) {
  if (!isNoteStatus(message)) return;
  if (learnMode_ != LearnMode::progression || workspace_ == AppWorkspace::looper) {
    resetRepeatedChordConfirmation();
    return;
  }
  if (beginsNewGesture) {
    activePhysicalGestureID_ = ++physicalGestureSequence_;
    physicalGestureRevision_ = 0;
    processedPhysicalGestureRevision_ = -1;
    physicalGestureSnapshot_.reset();
    confirmedPhysicalGestureID_.reset();
  }
  if (!activePhysicalGestureID_) return;
  const long long gesture = *activePhysicalGestureID_;
  if (message.kind() == MIDIMessageKind::noteOn) {
    noteOnInGesture(gesture);
    return;
  }
  if (!externalHeldMIDIs_.empty()) return;
  repeatedChordTask_.cancel();
  repeatedChordTask_ = {};
  finalizePhysicalChordGesture(gesture);
  activePhysicalGestureID_.reset();
  physicalGestureSnapshot_.reset();
}

void AppModel::noteOnInGesture(long long gesture) {
  repeatedChordTask_.cancel();
  repeatedChordTask_ = {};
  const long long revision = ++physicalGestureRevision_;
  const std::vector<int> held = sorted(externalHeldMIDIs_);
  std::optional<DetectedChord> chord = identify(held, false);
  if (!chord) {
    physicalGestureSnapshot_.reset();
    return;
  }
  physicalGestureSnapshot_ = RepeatedChordCandidate{gesture, std::move(*chord), held};
  repeatedChordTask_ = after(settleDelay, [gesture, revision](AppModel& model) {
    if (model.activePhysicalGestureID_ == gesture && model.physicalGestureRevision_ == revision)
      model.finalizePhysicalChordGesture(gesture);
  });
}

void AppModel::finalizePhysicalChordGesture(long long gestureID) {
  if (confirmedPhysicalGestureID_ == gestureID) return;
  if (processedPhysicalGestureRevision_ == physicalGestureRevision_) return;
  if (!physicalGestureSnapshot_ || physicalGestureSnapshot_->gestureID != gestureID) return;
  processedPhysicalGestureRevision_ = physicalGestureRevision_;
  const RepeatedChordCandidate snapshot = *physicalGestureSnapshot_;
  const bool repeatsEarlierGesture = repeatedChordCandidate_ && repeatedChordCandidate_->gestureID != gestureID &&
                                     repeatedChordCandidate_->chord.name == snapshot.chord.name;
  if (!repeatsEarlierGesture) {
    repeatedChordCandidate_ = snapshot;
    return;
  }
  repeatedChordCandidate_.reset();
  confirmedPhysicalGestureID_ = gestureID;
  appendConfirmedChord(snapshot.chord, snapshot.midis);
}

void AppModel::resetRepeatedChordConfirmation() {
  repeatedChordTask_.cancel();
  repeatedChordTask_ = {};
  activePhysicalGestureID_.reset();
  physicalGestureRevision_ = 0;
  processedPhysicalGestureRevision_ = -1;
  physicalGestureSnapshot_.reset();
  repeatedChordCandidate_.reset();
  confirmedPhysicalGestureID_.reset();
}

void AppModel::tapOnScreenKey(int midi) {
  if (midi < 0 || midi > 127) return;
  if (soloMode_) {
    if (settings_.soundEnabled) playAudibleNote(midi, tapVelocity, tapSeconds);
    return;
  }
  if (selectedMIDIs_.empty() && learnMode_ == LearnMode::identify) clearRememberedChord();
  std::set<int> selected = selectedMIDIs_;
  const bool wasSelected = selected.erase(midi) > 0;
  if (!wasSelected) selected.insert(midi);
  publish(selectedMIDIs_, std::move(selected));
  if (!wasSelected && settings_.soundEnabled) playAudibleNote(midi, tapVelocity, tapSeconds);
  rememberIdentifiedChordIfAvailable(sorted(selectedMIDIs_));
  if (learnMode_ == LearnMode::progression) publish(previewedSuggestion_, std::optional<Suggestion>());
}

void AppModel::tapFret(int string, int fret) {
  if (string < 0 || string >= static_cast<int>(Ukulele::strings.size()) || fret < 0 || fret > highestFret) return;
  const int note = Ukulele::strings[static_cast<std::size_t>(string)] + fret;
  if (soloMode_) {
    if (settings_.soundEnabled) audio_->playUkuleleNote(note, 0.5 + 0.4 * drawUnit());
    flashFret({string, fret});
    return;
  }
  if (learnMode_ == LearnMode::identify && !isBuildingUkuleleChord()) clearRememberedChord();
  if (learnMode_ == LearnMode::progression) publish(previewedSuggestion_, std::optional<Suggestion>());
  Ukulele::Frets frets = ukeFrets_;
  std::optional<int>& current = frets[static_cast<std::size_t>(string)];
  if (current == fret) {
    current.reset();
  } else {
    if (settings_.soundEnabled) audio_->playUkuleleNote(note, 0.75);
    current = fret;
  }
  publish(ukeFrets_, frets);
}

void AppModel::flashFret(UkuleleCell cell) {
  if (std::find(fretFlashes_.begin(), fretFlashes_.end(), cell) == fretFlashes_.end()) {
    std::vector<UkuleleCell> flashes = fretFlashes_;
    flashes.push_back(cell);
    publish(fretFlashes_, std::move(flashes));
  }
  after(fretFlashSeconds, [cell](AppModel& model) {
    std::vector<UkuleleCell> flashes = model.fretFlashes_;
    std::erase(flashes, cell);
    model.publish(model.fretFlashes_, std::move(flashes));
  });
}

void AppModel::strum(const std::vector<int>& midis) {
  audio_->playUkulele(
      ProgressionPlaybackPlanner::ukulele(midis, strumBarSeconds, UkuleleStyle::strum, drawSeed(), strumVelocity));
}

void AppModel::confirmChord() {
  const std::optional<DetectedChord> chord = detectedChord();
  if (!chord) return;
  std::vector<int> played;
  if (!externalHeldMIDIs_.empty()) {
    played = sorted(externalHeldMIDIs_);
  } else if (listen_->candidate()) {
    played = listen_->candidateMIDIs();
  } else if (instrument_ == Instrument::ukulele && isBuildingUkuleleChord()) {
    if (settings_.soundEnabled) strum(ringingUkuleleMIDIs());
  } else if (learnMode_ == LearnMode::identify && lastIdentifiedChord_) {
    played = lastIdentifiedMIDIs_;
  } else {
    played = sorted(selectedMIDIs_);
  }
  repeatedChordTask_.cancel();
  repeatedChordTask_ = {};
  repeatedChordCandidate_.reset();
  confirmedPhysicalGestureID_ = activePhysicalGestureID_;
  appendConfirmedChord(*chord, played);
}

void AppModel::resetInput() {
  resetRepeatedChordConfirmation();
  publish(selectedMIDIs_, std::set<int>());
  publish(ukeFrets_, Ukulele::Frets{});
  listen_->clearCandidate();
  clearRememberedChord();
  publish(previewedSuggestion_, std::optional<Suggestion>());
}

void AppModel::toggleChordModeSelector() {
  if (workspace_ == AppWorkspace::looper) leaveLooper();
  publish(showingChordModeSelector_, !showingChordModeSelector_);
}

void AppModel::selectLearnMode(LearnMode mode) {
  setLearnMode(mode);
  publish(showingChordModeSelector_, false);
}

void AppModel::switchInstrument(Instrument instrument) {
  if (instrument == instrument_) return;
  stopProgressionPlayback(true);
  resetInput();
  publish(fretFlashes_, std::vector<UkuleleCell>());
  publish(instrument_, instrument);
  if (instrument == Instrument::ukulele) audio_->prepareUkulele();
}

void AppModel::toggleInstrument() {
  switchInstrument(instrument_ == Instrument::piano ? Instrument::ukulele : Instrument::piano);
}

} // namespace zemtrio
