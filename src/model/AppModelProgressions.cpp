// The progression as it is built: confirmed chords, suggestions, templates, edits, and a saved one loaded.
#include "model/AppModel.h"

#include "progression/ProgressionLibrary.h"
#include "progression/TemplateRealization.h"
#include "theory/ChordEngine.h"
#include "theory/KeyEngine.h"
#include "theory/KeySignature.h"
#include "theory/NoteNaming.h"
#include "theory/SuggestionEngine.h"

#include <algorithm>

namespace zemtrio {

namespace {

// The chord names alone, in step order: the form in which KeyEngine::bestKey and
// SuggestionEngine::suggestions take a progression.
std::vector<std::string> stepNames(const std::vector<ProgressionStep>& steps) {
  std::vector<std::string> names;
  names.reserve(steps.size());
  for (const ProgressionStep& step : steps) names.push_back(step.name);
  return names;
}

// The key moved with its progression: the strict theory names it by its signature (and respells the chords in it).
std::optional<KeyState> transposedKey(const KeyState& key, int semitones, TheoryRules rules) {
  if (rules == TheoryRules::strict) return KeySignature::transposed(key, semitones);
  const std::optional<int> tonic = NoteNaming::pitchClass(key.tonic);
  // A tonic that names no pitch class gives no key; transposeProgression then still moves the
  // chords but leaves the key as it was.
  if (!tonic) return std::nullopt;
  KeyState moved = key;
  moved.tonic = NoteNaming::spell(*tonic + semitones, semitones < 0 ? "F" : "C");
  return moved;
}

// Works on a copy, so the step keeps its id and its roman numeral: the key moves by the same
// interval, and the chord's place in it stays. Played notes are held within the MIDI range, so 125
// moved up 5 becomes 127, not 130.
ProgressionStep transposed(const ProgressionStep& step, int semitones) {
  ProgressionStep result = step;
  result.name = ChordEngine::transpose(step.name, semitones, std::nullopt);
  if (result.voicingMIDIs)
    for (int& note : *result.voicingMIDIs) note = std::clamp(note + semitones, 0, 127);
  return result;
}

} // namespace

// The key follows the chords unless it is locked: the first chord sets it alone, and from the
// second on it is worked out again from all the names. The key must be set before the numeral is
// made, since romanNumeral reads key().
void AppModel::appendConfirmedChord(const DetectedChord& chord, const std::vector<int>& playedMIDIs) {
  if (progression().empty()) {
    playback_->setTranspose(0);
    if (!key().locked) playback_->setKey(KeyEngine::infer(chord.name, settings_.theoryRules()));
  }
  ProgressionStep step;
  step.name = chord.name;
  step.roman = SuggestionEngine::romanNumeral(chord.name, key(), settings_.theoryRules());
  // A chord without played notes leaves the voicing unset, and transposed() then moves only its
  // name.
  if (!playedMIDIs.empty()) step.voicingMIDIs = playedMIDIs;
  std::vector<ProgressionStep> steps = progression();
  steps.push_back(std::move(step));
  playback_->setSteps(std::move(steps));
  // Counted after setSteps, so the new chord is included; with a single chord the key inferred
  // above stands.
  if (!key().locked && progression().size() > 1) {
    const KeyState best = KeyEngine::bestKey(stepNames(progression()), settings_.theoryRules());
    KeyState key = this->key();
    // The current key is copied and changed one field at a time, so when tonic and mode both
    // change, setKey first gets the new tonic with the old mode.
    key.tonic = best.tonic;
    playback_->setKey(key);
    key.mode = best.mode;
    playback_->setKey(key);
    // The earlier numerals were made against the earlier key, so all steps are labelled again once
    // the new one is set.
    relabelSteps();
  }
  setLearnMode(LearnMode::progression);
  publish(changed_, selectedMIDIs_, std::set<int>());
  publish(changed_, ukeFrets_, Ukulele::Frets{});
  services_.listen->clearCandidate();
  publish(changed_, previewedSuggestion_, std::optional<Suggestion>());
}

// Needed after the key or the theory rules change. Only the numerals are rewritten; names, ids and
// voicings stay, and their order too.
void AppModel::relabelSteps() {
  std::vector<ProgressionStep> relabelled = progression();
  for (ProgressionStep& each : relabelled)
    each.roman = SuggestionEngine::romanNumeral(each.name, key(), settings_.theoryRules());
  playback_->setSteps(std::move(relabelled));
}

std::vector<Suggestion> AppModel::suggestions() const {
  if (learnMode_ != LearnMode::progression || progression().empty()) return {};
  return SuggestionEngine::suggestions(stepNames(progression()), key(), suggestionLimit, settings_.theoryRules());
}

// Shows and sounds the chord without touching the steps. The preview is published before the sound
// check, so it appears even with sound off.
void AppModel::previewSuggestion(const Suggestion& suggestion) {
  publish(changed_, previewedSuggestion_, std::optional<Suggestion>(suggestion));
  if (!settings_.soundEnabled) return;
  if (instrument_ == Instrument::ukulele)
    strum(Ukulele::fingeringMIDIs(suggestion.name));
  else
    playAudibleChord(ChordEngine::midiVoicing(suggestion.name, 4), previewSeconds, previewVelocity);
}

// Takes the numeral the suggestion carries and, unlike appendConfirmedChord, neither works out the
// key again nor stores a voicing.
void AppModel::commitSuggestion(const Suggestion& suggestion) {
  ProgressionStep step;
  step.name = suggestion.name;
  step.roman = suggestion.roman;
  std::vector<ProgressionStep> steps = progression();
  steps.push_back(std::move(step));
  playback_->setSteps(std::move(steps));
  publish(changed_, previewedSuggestion_, std::optional<Suggestion>());
}

void AppModel::applyTemplate(const ProgressionTemplate& progressionTemplate) {
  // Must come before any change: it copies the steps, key, transposition and mode as they are now.
  keepForUndo(ReplacedProgression::By::templateApplied);
  KeyState key = this->key();
  key.mode = progressionTemplate.mode;
  // The tonic stays and the mode becomes the template's. realize reads this->key() on the next
  // line, so the key has to be set first.
  playback_->setKey(key);
  playback_->setSteps(ProgressionLibrary::realize(progressionTemplate, this->key(), settings_.theoryRules()));
  playback_->setTranspose(0);
  setLearnMode(LearnMode::progression);
  publish(changed_, presentedSheet_, std::optional<PresentedSheet>());
  // Recorded last, when the new steps are in place; undoableReplacement compares against it. After
  // an empty progression there is no record to fill in.
  if (replacedProgression_) replacedProgression_->replacement = progression();
}

// Keeps the steps up to and including the given one: A, B, C, D taken back to B leaves A, B. An
// unknown id changes nothing.
void AppModel::rewind(Uuid stepID) {
  const std::vector<ProgressionStep>& steps = progression();
  const auto found = std::find_if(steps.begin(), steps.end(), [&](const ProgressionStep& s) { return s.id == stepID; });
  if (found == steps.end()) return;
  // The range is copied into a new list before setSteps runs, so replacing the steps cannot
  // disturb the iterators while they are read.
  playback_->setSteps({steps.begin(), std::next(found)});
  publish(changed_, selectedProgressionStepID_, std::optional<Uuid>(stepID));
  publish(changed_, previewedSuggestion_, std::optional<Suggestion>());
}

// When the last step goes, the model falls back to identifying chords and drops the selection.
void AppModel::deleteStep(const Uuid& stepID) {
  std::vector<ProgressionStep> steps = progression();
  std::erase_if(steps, [&](const ProgressionStep& step) { return step.id == stepID; });
  playback_->setSteps(std::move(steps));
  if (!progression().empty()) return;
  setLearnMode(LearnMode::identify);
  publish(changed_, selectedProgressionStepID_, std::optional<Uuid>());
}

void AppModel::clearProgression() {
  // The kept record has an empty replacement, which equals the cleared progression, so the undo is
  // on offer right after clearing.
  keepForUndo(ReplacedProgression::By::clearing);
  playback_->stop(true);
  chordGesture_.reset();
  playback_->setSteps({});
  setLearnMode(LearnMode::identify);
  publish(changed_, selectedProgressionStepID_, std::optional<Uuid>());
  publish(changed_, previewedSuggestion_, std::optional<Suggestion>());
  playback_->setTranspose(0);
}

// A progression about to be replaced whole; an empty one leaves nothing to bring back.
void AppModel::keepForUndo(ReplacedProgression::By by) {
  if (progression().empty()) {
    publish(changed_, replacedProgression_, std::optional<ReplacedProgression>());
    return;
  }
  publish(changed_, replacedProgression_,
          std::optional<ReplacedProgression>({progression(), key(), transpose(), learnMode_, by, {}}));
}

// Null once the steps differ from what the replacement put there, so an undo cannot wipe out later
// edits. The pointer leads into replacedProgression_ and holds only until that is published anew.
const ReplacedProgression* AppModel::undoableReplacement() const {
  return replacedProgression_ && replacedProgression_->replacement == progression() ? &*replacedProgression_ : nullptr;
}

void AppModel::undoProgressionReplacement() {
  if (!undoableReplacement()) return;
  // A copy, because the next line empties the record that the restoring lines still need.
  const ReplacedProgression replaced = *replacedProgression_;
  publish(changed_, replacedProgression_, std::optional<ReplacedProgression>());
  playback_->stop(true);
  playback_->setKey(replaced.key);
  playback_->setSteps(replaced.steps);
  playback_->setTranspose(replaced.transpose);
  setLearnMode(replaced.learnMode);
}

void AppModel::transposeProgression(int semitones) {
  if (semitones == 0 || progression().empty()) return;
  // Asked before the stop, which would change the answer; it decides whether playback starts again
  // at the end.
  const bool wasPlaying = isProgressionPlaying();
  if (wasPlaying) playback_->stop(true);
  const std::optional<KeyState> movedKey = transposedKey(key(), semitones, settings_.theoryRules());
  std::vector<ProgressionStep> steps;
  steps.reserve(progression().size());
  for (const ProgressionStep& step : progression()) {
    steps.push_back(transposed(step, semitones));
    // Under the strict theory the moved chord is spelled to suit the new key, which is why the key
    // is worked out before the steps.
    if (settings_.strictTheory && movedKey) steps.back().name = ChordEngine::respell(steps.back().name, *movedKey);
  }
  playback_->setSteps(std::move(steps));
  if (movedKey) playback_->setKey(*movedKey);
  // The shift adds up over calls: up 2, then down 5, leaves -3. The chords themselves have already
  // moved.
  playback_->setTranspose(transpose() + semitones);
  publish(changed_, previewedSuggestion_, std::optional<Suggestion>());
  if (wasPlaying) playback_->start();
}

// The parameter hides the method progression() here. The key is set unlocked, so a chord confirmed
// later may change it.
void AppModel::loadProgression(const SavedProgression& progression) {
  playback_->stop(true);
  playback_->setSteps(progression.steps);
  playback_->setKey({progression.tonic, progression.mode, false});
  playback_->setTranspose(0);
  setLearnMode(LearnMode::progression);
  looperWorkspace_->showLearn();
  publish(changed_, presentedSheet_, std::optional<PresentedSheet>());
}

// The looper's loop replaced by a saved one: the looper shows it, over any sheet.
void AppModel::replaceLoop(const SavedLoop& loop) {
  looperWorkspace_->show(loop);
  publish(changed_, presentedSheet_, std::optional<PresentedSheet>());
}

void AppModel::createProgressionFromCurrentLoop() {
  // The call returns nothing to go by, so success is read from the count: the notice appears only
  // when the list has grown, and names its front entry.
  const std::size_t before = savedProgressions().size();
  saved_->createProgressionFromCurrentLoop();
  if (savedProgressions().size() > before)
    notice_.show("Saved as the progression \u201C" + savedProgressions().front().name + "\u201D");
}

} // namespace zemtrio
