/*
 * Derives from the model's current state what the deck should light: exact notes, pitch classes, a
 * ukulele shape, the scale and the melody's fret positions. DeckHighlights::of reads the detected
 * chord and the highlighted step once and hands them to the helpers, so the results agree with
 * each other. The order matters, as the exact notes depend on the step and the pitch classes on
 * the exact notes. The model is only read, and the result is a fresh value on each call.
 */
#include "model/DeckHighlights.h"

#include "keyboard/ListenEngine.h"
#include "model/AppModel.h"
#include "theory/ChordEngine.h"
#include "theory/KeyEngine.h"
#include "theory/NoteNaming.h"
#include "theory/Scale.h"

#include <algorithm>

namespace zemtrio {

namespace {

std::set<int> pitchClassesOf(const std::string& name) {
  const std::vector<int> classes = ChordEngine::pitchClasses(name);
  return {classes.begin(), classes.end()};
}

// The play index and the steps are published separately, so the index may lie past the end of a
// shortened progression: index 3 with two steps gives false.
bool isPlayingAt(const AppModel& model, int index) {
  return model.isProgressionPlaying() && index >= 0 && index < static_cast<int>(model.progression().size());
}

// During playback the sounding bar decides and the selection is ignored, even if the index is out
// of range. Otherwise the selected id is looked up; one whose step was deleted gives nothing.
std::optional<ProgressionStep> highlightedStep(const AppModel& model) {
  const std::vector<ProgressionStep>& steps = model.progression();
  const int index = model.progressionPlayIndex();
  if (model.isProgressionPlaying()) {
    if (isPlayingAt(model, index)) return steps[static_cast<std::size_t>(index)];
    return std::nullopt;
  }
  const std::optional<Uuid>& selected = model.selectedProgressionStepID();
  if (!selected) return std::nullopt;
  const auto step = std::ranges::find(steps, *selected, &ProgressionStep::id);
  if (step == steps.end()) return std::nullopt;
  return *step;
}

// The first source with notes wins: held keys, then the listening candidate, the tapped notes and
// the last identified chord. If a chord is present but none of these has notes, the step's stored
// voicing is used. A preview has no exact notes and is shown by pitch class.
std::set<int> exactNotes(const AppModel& model, bool hasChord, const std::optional<ProgressionStep>& step) {
  if (model.previewedSuggestion()) return {};
  if (hasChord) {
    if (!model.externalHeldMIDIs().empty()) return model.externalHeldMIDIs();
    if (model.settings().listenEnabled && model.listen().candidate())
      return {model.listen().candidateMIDIs().begin(), model.listen().candidateMIDIs().end()};
    if (!model.selectedMIDIs().empty()) return model.selectedMIDIs();
    if (model.learnMode() == LearnMode::identify && model.lastIdentifiedChord())
      return {model.lastIdentifiedMIDIs().begin(), model.lastIdentifiedMIDIs().end()};
  }
  if (step && step->voicingMIDIs) return {step->voicingMIDIs->begin(), step->voicingMIDIs->end()};
  return {};
}

// Fills in where exactNotes found nothing. Once exact notes exist this stays empty, so a chord is
// not also lit in every octave.
std::set<int> chordPitchClasses(const AppModel& model, const std::optional<DetectedChord>& chord,
                                const std::optional<ProgressionStep>& step, const std::set<int>& exact) {
  if (model.previewedSuggestion()) return pitchClassesOf(model.previewedSuggestion()->name);
  if (chord) return exact.empty() ? std::set<int>(chord->pitchClasses.begin(), chord->pitchClasses.end()) : std::set<int>{};
  if (step) return exact.empty() ? pitchClassesOf(step->name) : std::set<int>{};
  return {};
}

std::set<int> followedNotes(const AppModel& model) {
  std::set<int> followed = model.externalHeldMIDIs();
  const int index = model.progressionPlayIndex();
  if (isPlayingAt(model, index)) {
    // The voicing is built from the chord's name, even if the step has a stored one, and is added
    // to the keys held by hand.
    const std::vector<int> voicing =
        ChordEngine::midiVoicing(model.progression()[static_cast<std::size_t>(index)].name, 4);
    followed.insert(voicing.begin(), voicing.end());
  }
  return followed;
}

// A shape being built by hand suppresses any other. A detected chord comes next, in either learn
// mode. A preview counts just while playback is stopped; during playback the sounding step takes
// its place.
std::optional<Ukulele::Frets> chordShape(const AppModel& model, const std::optional<DetectedChord>& chord,
                                         const std::optional<ProgressionStep>& step) {
  if (model.isBuildingUkuleleChord()) return std::nullopt;
  if (chord) return Ukulele::fingering(chord->name);
  if (model.learnMode() != LearnMode::progression) return std::nullopt;
  if (model.previewedSuggestion() && !model.isProgressionPlaying())
    return Ukulele::fingering(model.previewedSuggestion()->name);
  if (step) return Ukulele::fingering(step->name);
  return std::nullopt;
}

std::set<int> scaleOfProgression(const std::vector<ProgressionStep>& steps) {
  if (steps.empty()) return {};
  std::vector<std::string> names;
  for (const ProgressionStep& step : steps) names.push_back(step.name);
  // The key is worked out from the steps and not taken from the model, so a locked or hand-picked
  // key does not change the scale shown.
  const KeyState key = KeyEngine::bestKey(names);
  const std::optional<int> tonic = NoteNaming::pitchClass(key.tonic);
  if (!tonic) return {};
  const std::array<int, 7> classes = Scale::pitchClasses(*tonic, key.mode);
  return {classes.begin(), classes.end()};
}

// Each note on the string that plays it lowest on the neck (the lower string on a tie); notes no string reaches are
// left out.
std::vector<UkuleleCell> cellsOf(const std::set<int>& notes) {
  std::vector<UkuleleCell> cells;
  for (const int note : notes) {
    std::optional<UkuleleCell> best;
    for (int string = 0; string < static_cast<int>(Ukulele::strings.size()); ++string) {
      // With open strings at 60 and 64, note 65 is fret 5 on the first and fret 1 on the second,
      // so the second wins. The strict comparison below keeps the earlier string on a tie. Each
      // note is placed on its own, so two notes may land on one string.
      const int fret = note - Ukulele::strings[static_cast<std::size_t>(string)];
      if (fret < 0 || fret > AppModel::highestFret) continue;
      if (!best || fret < best->fret) best = UkuleleCell{string, fret};
    }
    if (best) cells.push_back(*best);
  }
  return cells;
}

} // namespace

DeckHighlights DeckHighlights::of(const AppModel& model) {
  DeckHighlights highlights;
  const std::optional<DetectedChord> chord = model.detectedChord();
  highlights.highlightedProgressionStep = highlightedStep(model);
  highlights.highlightedMIDIs = exactNotes(model, chord.has_value(), highlights.highlightedProgressionStep);
  highlights.highlightedPitchClasses =
      chordPitchClasses(model, chord, highlights.highlightedProgressionStep, highlights.highlightedMIDIs);
  highlights.keyboardFollowedMIDIs = followedNotes(model);
  highlights.ukuleleChordShape = chordShape(model, chord, highlights.highlightedProgressionStep);
  highlights.scalePitchClasses = scaleOfProgression(model.progression());
  highlights.melodyCells = cellsOf(model.progressionMelodyMIDIs());
  return highlights;
}

} // namespace zemtrio
