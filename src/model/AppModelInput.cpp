// Chord input: keys tapped on screen, frets, and the notes and gestures of the keys held on the MIDI keyboard and the
// computer's.
#include "model/AppModel.h"

#include "model/AudibleNotes.h"

#include "midi/MIDIMessageKind.h"
#include "midi/MIDIStatus.h"
#include "progression/ProgressionPlaybackPlanner.h"
#include "theory/ChordEngine.h"

#include <algorithm>

namespace zemtrio {

namespace {

// A std::set iterates in ascending order without duplicates, so the result runs from the lowest
// note up: keys pressed as 67, 60, 64 come out as {60, 64, 67}.
std::vector<int> sorted(const std::set<int>& notes) { return {notes.begin(), notes.end()}; }

} // namespace

// Held keys, tapped keys and frets are all named through here, so they share one spelling key and
// one set of theory rules, both read afresh at each call.
std::optional<DetectedChord> AppModel::identify(const std::vector<int>& midis, bool ignoreBass) const {
  return ChordEngine::detect(midis, effectiveSpellingKey(), ignoreBass, settings_.theoryRules());
}

std::vector<int> AppModel::ringingUkuleleMIDIs() const { return Ukulele::ringingMIDIs(ukeFrets_); }

// Fret 0 is an open string chosen by a tap and counts as input; only an empty optional means the
// string is unset.
bool AppModel::isBuildingUkuleleChord() const {
  return std::any_of(ukeFrets_.begin(), ukeFrets_.end(),
                     [](const std::optional<int>& fret) { return fret.has_value(); });
}

bool AppModel::hasOnScreenInput() const {
  return instrument_ == Instrument::ukulele ? isBuildingUkuleleChord() : !selectedMIDIs_.empty();
}

// The first source that names a chord: keys held on the keyboard, the screen's instrument, the listener, the
// remembered chord. Notes that name nothing (a chord let go key by key) leave the next source showing.
std::optional<DetectedChord> AppModel::detectedChord() const {
  // An empty result falls through to the next source instead of ending the search, which is why
  // each attempt is tested on its own.
  if (std::optional<DetectedChord> held = identify(sorted(externalHeldMIDIs_), false)) return held;
  if (instrument_ == Instrument::piano)
    if (std::optional<DetectedChord> tapped = identify(sorted(selectedMIDIs_), false)) return tapped;
  if (instrument_ == Instrument::ukulele && isBuildingUkuleleChord())
    if (std::optional<DetectedChord> fretted = identify(ringingUkuleleMIDIs(), true)) return fretted;
  if (settings_.listenEnabled && services_.listen->candidate()) return services_.listen->candidate();
  // Only identify mode keeps a chord on show after its keys are let go; in the other modes the
  // display empties with its sources.
  if (learnMode_ == LearnMode::identify) return lastIdentifiedChord_;
  return std::nullopt;
}

// Main thread, in arrival order.
void AppModel::receiveMIDI(const MIDIMessage& message) {
  // The key state must take the message first, because followHeldKeys rebuilds the held notes from
  // it.
  physicalKeys_.take(message);
  followHeldKeys(message);
}

// A message of either keyboard, once its keys hold it. The two play as one: a gesture begins with a note while
// neither holds a key, and lasts until both hold none.
void AppModel::followHeldKeys(const MIDIMessage& message) {
  // Read before the held set is replaced below. Afterwards the set would already contain this
  // note, and no gesture would ever seem to begin.
  const bool beginsNewGesture = message.kind() == MIDIMessageKind::noteOn && externalHeldMIDIs_.empty();
  // The listener gets the current key and rules before the message, so it never works on this
  // message with older settings.
  services_.listen->keyTonic = effectiveSpellingKey();
  services_.listen->rules = settings_.theoryRules();
  services_.listen->receive(message);
  if (MIDIStatus::isNote(message.status)) {
    // The union is rebuilt from both keyboards at every note message. A note held on both appears
    // once and stays until both have released it.
    std::set<int> held = physicalKeys_.notes();
    held.merge(computerKeys_.notes());
    publish(changed_, externalHeldMIDIs_, std::move(held));
  }
  // The steps from here on read externalHeldMIDIs_, so they must follow the update above.
  updateLastIdentifiedChord(message, beginsNewGesture);
  followChordGesture(message, beginsNewGesture);
  looperWorkspace_->receive(message);
}

void AppModel::clearRememberedChord() {
  publish(changed_, lastIdentifiedChord_, std::optional<DetectedChord>());
  publish(changed_, lastIdentifiedMIDIs_, std::vector<int>());
}

// Notes that name nothing leave the earlier chord and its notes in place. The two are published
// together so that confirmChord can pair the name with the notes that gave it.
void AppModel::rememberIdentifiedChordIfAvailable(const std::vector<int>& midis) {
  if (learnMode_ != LearnMode::identify) return;
  std::optional<DetectedChord> chord = identify(midis, false);
  if (!chord) return;
  publish(changed_, lastIdentifiedChord_, std::move(chord));
  publish(changed_, lastIdentifiedMIDIs_, midis);
}

// Releases are identified too, so lifting one key can rename the chord to whatever the remaining
// keys form. Only a new gesture clears the memory first.
void AppModel::updateLastIdentifiedChord(const MIDIMessage& message, bool beginsNewGesture) {
  const MIDIMessageKind kind = message.kind();
  if (learnMode_ != LearnMode::identify || (kind != MIDIMessageKind::noteOn && kind != MIDIMessageKind::noteOff))
    return;
  if (beginsNewGesture) clearRememberedChord();
  rememberIdentifiedChordIfAvailable(sorted(externalHeldMIDIs_));
}

// A chord played twice as two gestures joins the progression. Chords played while the looper is open are the
// loop's music, never the progression's.
void AppModel::followChordGesture(const MIDIMessage& message, bool beginsNewGesture) {
  // Other messages, such as a pedal's, neither advance nor reset the gesture.
  if (!MIDIStatus::isNote(message.status)) return;
  // Resetting here keeps a half-finished repetition from being completed by a chord played after
  // returning to progression mode.
  if (learnMode_ != LearnMode::progression || workspace() == AppWorkspace::looper) {
    chordGesture_.reset();
    return;
  }
  if (message.kind() == MIDIMessageKind::noteOn)
    chordGesture_.keyDown(sorted(externalHeldMIDIs_), beginsNewGesture);
  else
    chordGesture_.keyUp(externalHeldMIDIs_.empty());
}

void AppModel::tapOnScreenKey(int midi) {
  // Only valid MIDI note numbers go further; playAudibleNote later narrows the number to a byte.
  if (midi < 0 || midi > 127) return;
  if (soloMode()) {
    if (settings_.soundEnabled) playAudibleNote(midi, tapVelocity, tapSeconds);
    return;
  }
  // The first key of a new selection drops the old chord, which would otherwise stay on show while
  // the new keys name nothing.
  if (selectedMIDIs_.empty() && learnMode_ == LearnMode::identify) clearRememberedChord();
  std::set<int> selected = selectedMIDIs_;
  // erase returns how many entries it removed, so one call both tests and deselects: tapping 60
  // twice gives {60}, then {}. Only the selecting tap sounds.
  const bool wasSelected = selected.erase(midi) > 0;
  if (!wasSelected) selected.insert(midi);
  publish(changed_, selectedMIDIs_, std::move(selected));
  if (!wasSelected && settings_.soundEnabled) playAudibleNote(midi, tapVelocity, tapSeconds);
  rememberIdentifiedChordIfAvailable(sorted(selectedMIDIs_));
  if (learnMode_ == LearnMode::progression) publish(changed_, previewedSuggestion_, std::optional<Suggestion>());
}

void AppModel::tapFret(int string, int fret) {
  if (string < 0 || string >= static_cast<int>(Ukulele::strings.size()) || fret < 0 || fret > highestFret) return;
  // The fret is added to the open string's note in semitones: a string tuned to 60 gives 63 at
  // fret 3.
  const int note = Ukulele::strings[static_cast<std::size_t>(string)] + fret;
  if (soloMode()) {
    // The level varies from tap to tap: a draw of 0.5 gives 0.7.
    if (settings_.soundEnabled) services_.audio->playUkuleleNote(note, 0.5 + 0.4 * drawUnit());
    flashFret({string, fret});
    return;
  }
  if (learnMode_ == LearnMode::identify && !isBuildingUkuleleChord()) clearRememberedChord();
  if (learnMode_ == LearnMode::progression) publish(changed_, previewedSuggestion_, std::optional<Suggestion>());
  Ukulele::Frets frets = ukeFrets_;
  // This refers into the local copy, so the member changes only when the finished frets are
  // published.
  std::optional<int>& current = frets[static_cast<std::size_t>(string)];
  // An empty optional never equals a number, so the first tap on fret 0 sets the open string. A
  // repeated tap clears it, and another fret on the same string replaces it.
  if (current == fret) {
    current.reset();
  } else {
    if (settings_.soundEnabled) services_.audio->playUkuleleNote(note, 0.75);
    current = fret;
  }
  publish(changed_, ukeFrets_, frets);
}

void AppModel::flashFret(UkuleleCell cell) {
  if (std::find(fretFlashes_.begin(), fretFlashes_.end(), cell) == fretFlashes_.end()) {
    std::vector<UkuleleCell> flashes = fretFlashes_;
    flashes.push_back(cell);
    publish(changed_, fretFlashes_, std::move(flashes));
  }
  // The timer captures the cell alone and copies the list when it fires, so flashes added
  // meanwhile are kept. Erasing a cell already gone changes nothing.
  after(fretFlashSeconds, [cell](AppModel& model) {
    std::vector<UkuleleCell> flashes = model.fretFlashes_;
    std::erase(flashes, cell);
    publish(model.changed_, model.fretFlashes_, std::move(flashes));
  });
}

void AppModel::strum(const std::vector<int>& midis) {
  services_.audio->playUkulele(
      ProgressionPlaybackPlanner::ukulele(midis, strumBarSeconds, UkuleleStyle::strum, drawSeed(), strumVelocity));
}

// Taps sound on the keyboard when it can play them, else on the speakers.
void AppModel::playAudibleNote(int midi, int velocity, double duration) {
  if (!AudibleNotes::onKeyboard(*services_.midi)) {
    services_.audio->playNote(midi, velocity, duration);
    return;
  }
  const auto note = static_cast<std::uint8_t>(midi);
  services_.midi->send({{0, MIDIStatus::noteOn, note, static_cast<std::uint8_t>(velocity)}}, 0);
  // Never cancelled: every note-on sent for a tap gets its note-off.
  after(duration, [note](AppModel& model) { model.services_.midi->send({{0, MIDIStatus::noteOff, note, 0}}, 0); });
}

void AppModel::playAudibleChord(const std::vector<int>& midis, double duration, int velocity) {
  if (!AudibleNotes::onKeyboard(*services_.midi)) {
    services_.audio->playChord(midis, duration, velocity);
    return;
  }
  // Note i starts i steps late, the third after two steps. Each goes through playAudibleNote,
  // which checks the keyboard again at that moment and sends its own note-off.
  for (std::size_t i = 0; i < midis.size(); ++i)
    after(static_cast<double>(i) * strumStepSeconds,
          [note = midis[i], duration, velocity](AppModel& model) { model.playAudibleNote(note, velocity, duration); });
}

void AppModel::confirmChord() {
  const std::optional<DetectedChord> chord = detectedChord();
  if (!chord) return;
  std::vector<int> played;
  if (!externalHeldMIDIs_.empty()) {
    played = sorted(externalHeldMIDIs_);
  } else if (services_.listen->candidate()) {
    played = services_.listen->candidateMIDIs();
  } else if (instrument_ == Instrument::ukulele && isBuildingUkuleleChord()) {
    // The frets are strummed as confirmation, and played stays empty for them.
    if (settings_.soundEnabled) strum(ringingUkuleleMIDIs());
  } else if (learnMode_ == LearnMode::identify && lastIdentifiedChord_) {
    played = lastIdentifiedMIDIs_;
  } else {
    played = sorted(selectedMIDIs_);
  }
  chordGesture_.confirmedByHand();
  appendConfirmedChord(*chord, played);
}

// The held keyboard notes are left alone, since they mirror keys that may still be down.
void AppModel::resetInput() {
  chordGesture_.reset();
  publish(changed_, selectedMIDIs_, std::set<int>());
  publish(changed_, ukeFrets_, Ukulele::Frets{});
  services_.listen->clearCandidate();
  clearRememberedChord();
  publish(changed_, previewedSuggestion_, std::optional<Suggestion>());
}

void AppModel::toggleChordModeSelector() {
  if (workspace() == AppWorkspace::looper) leaveLooper();
  publish(changed_, showingChordModeSelector_, !showingChordModeSelector_);
}

void AppModel::selectLearnMode(LearnMode mode) {
  setLearnMode(mode);
  publish(changed_, showingChordModeSelector_, false);
}

void AppModel::switchInstrument(Instrument instrument) {
  // Choosing the current instrument again must return before the reset, or it would wipe the chord
  // being built.
  if (instrument == instrument_) return;
  stopProgressionPlayback(true);
  resetInput();
  // resetInput does not cover the flashes, so they are cleared separately; their pending timers
  // then find nothing to erase.
  publish(changed_, fretFlashes_, std::vector<UkuleleCell>());
  publish(changed_, instrument_, instrument);
  if (instrument == Instrument::ukulele) services_.audio->prepareUkulele();
}

void AppModel::toggleInstrument() {
  switchInstrument(instrument_ == Instrument::piano ? Instrument::ukulele : Instrument::piano);
}

} // namespace zemtrio
