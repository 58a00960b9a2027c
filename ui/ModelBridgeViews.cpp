#include "ui/ModelBridge.h"

#include "keyboard/MIDIService.h"
#include "playback/NativeAudioEngine.h"
#include "ui/QmlValues.h"

#include <cmath>

namespace zemtrio {

namespace {

using QmlValues::text;

// Only a positive shift needs its sign added, since QString::number already writes the minus: 3
// gives "+3 ST", -2 gives "-2 ST", and 0 gives the bare word.
QString transposeLabel(int transpose) {
  if (transpose == 0) return "TRANSPOSE";
  return (transpose > 0 ? "+" : "") + QString::number(transpose) + " ST";
}

// Minor adds an "m" straight after the tonic, so A minor reads "KEY Am"; any other mode shows the
// tonic alone.
QString keyText(const KeyState& key) {
  return "KEY " + text(key.tonic) + (key.mode == KeyMode::minor ? "m" : "");
}

// Both conditions are needed: an empty progression stays hidden even in progression mode, and a
// filled one is hidden in any other learn mode.
bool progressionShown(const AppModel& model) {
  return model.learnMode() == LearnMode::progression && !model.progression().empty();
}

} // namespace

// Without a connected device the keyboard name falls back to MIDIService::noKeyboard and canLoop
// is false; a device that has no source cannot loop either. A simulated sound leaves audioServer
// empty, whatever the model reports.
FrameState ModelBridge::frameState() const {
  const std::optional<MIDIDevice>& device = model_.midi().connectedDevice();
  const std::optional<PresentedSheet> sheet = model_.presentedSheet();
  return {.workspace = text(toString(model_.workspace())),
          .instrument = text(toString(model_.instrument())),
          .presentedSheet = sheet ? text(toString(*sheet)) : QString(),
          .hasError = model_.errorMessage().has_value(),
          .errorMessage = text(model_.errorMessage().value_or("")),
          .exportPath = model_.exportURL() ? QString::fromStdString(model_.exportURL()->string()) : QString(),
          .canLoop = device && device->source.has_value(),
          .routeDescription = text(model_.audio().routeDescription()),
          .audioServer = model_.soundIsSimulated() ? QString() : text(model_.audioServer()),
          .keyboardName = text(device ? device->name : MIDIService::noKeyboard),
          .soundIsSimulated = model_.soundIsSimulated(),
          .loopAwaitingConfirmation =
              model_.loopAwaitingConfirmation() ? text(model_.loopAwaitingConfirmation()->name) : QString(),
          .notice = text(model_.notice().text().value_or(""))};
}

// The chord is asked for once, so hasChord and name always agree. Listening needs both the setting
// and at least one externally held key: held keys with the setting off still read as not
// listening.
ReadoutState ModelBridge::readoutState() const {
  const std::optional<DetectedChord> chord = model_.detectedChord();
  const bool listenEnabled = model_.settings().listenEnabled;
  return {.hasChord = chord.has_value(),
          .name = chord ? text(chord->name) : QString(),
          .listening = listenEnabled && !model_.externalHeldMIDIs().empty(),
          .listenEnabled = listenEnabled,
          .hasOnScreenInput = model_.hasOnScreenInput(),
          .learnMode = text(toString(model_.learnMode())),
          .showingChordModeSelector = model_.showingChordModeSelector()};
}

// With no detected chord the list is empty. The local optional keeps the chord alive while the
// loop walks its tones.
std::vector<ChordToneRow> ModelBridge::toneRows() const {
  std::vector<ChordToneRow> tones;
  if (const std::optional<DetectedChord> chord = model_.detectedChord())
    for (const ChordTone& tone : chord->tones) tones.push_back({.note = text(tone.note), .role = text(tone.role)});
  return tones;
}

// A null replacement means there is nothing to undo and leaves undoText empty. hasProgression
// ignores the learn mode, so it can be true while visible is false.
StripState ModelBridge::stripState() const {
  const ReplacedProgression* replaced = model_.undoableReplacement();
  QString undoText;
  if (replaced)
    undoText = replaced->by == ReplacedProgression::By::clearing ? "Progression cleared"
                                                                 : "Progression replaced by the template";
  return {.visible = progressionShown(model_), .hasProgression = !model_.progression().empty(), .undoText = undoText};
}

// Rows keep the progression's order, because the play index is compared with the position. The
// index counts only during playback, so no step is marked once it stops. A step without a numeral
// shows a dash.
std::vector<ProgressionStepRow> ModelBridge::stepRows() const {
  std::vector<ProgressionStepRow> steps;
  const std::vector<ProgressionStep>& progression = model_.progression();
  for (std::size_t position = 0; position < progression.size(); ++position) {
    const ProgressionStep& step = progression[position];
    steps.push_back(
        {.stepID = text(step.id.text()),
         .name = text(step.name),
         .roman = step.roman ? text(*step.roman) : QString("—"),
         .playing = model_.isProgressionPlaying() && model_.progressionPlayIndex() == static_cast<int>(position)});
  }
  return steps;
}

DeckState ModelBridge::deckState() const {
  return {.instrument = text(toString(model_.instrument())), .ukuleleReady = model_.audio().isUkuleleReady()};
}

// The previewed row is found by comparing whole suggestions, not positions, so equal suggestions
// would be marked alike.
std::vector<SuggestedChordRow> ModelBridge::suggestionRows() const {
  std::vector<SuggestedChordRow> suggestions;
  for (const Suggestion& suggestion : model_.suggestions())
    suggestions.push_back({.name = text(suggestion.name),
                           .roman = text(suggestion.roman),
                           .previewed = model_.previewedSuggestion() == suggestion});
  return suggestions;
}

// bpm keeps its fraction while the label is floored: 92.7 reads "92 BPM". Each index is looked up
// in the same array that its labels come from, so the two must keep sharing one array to stay in
// step.
ProgressionTransportState ModelBridge::transportState() const {
  const AppSettings& settings = model_.settings();
  return {.visible = progressionShown(model_),
          .playing = model_.isProgressionPlaying(),
          .bpm = model_.progressionBPM(),
          .bpmText = QString::number(static_cast<int>(std::floor(model_.progressionBPM()))) + " BPM",
          .minimumBPM = minimumTempo,
          .maximumBPM = maximumTempo,
          .chordsMode = model_.chordsMode(),
          .soloMode = model_.soloMode(),
          .transpose = model_.transpose(),
          .transposeLabel = transposeLabel(model_.transpose()),
          .keyText = keyText(model_.key()),
          .difficulties = QmlValues::labels(allDifficulties),
          .difficulty = QmlValues::indexOf(allDifficulties, settings.difficulty),
          .soloLengths = QmlValues::labels(allSoloLoops),
          .soloLength = QmlValues::indexOf(allSoloLoops, settings.soloLoop)};
}

} // namespace zemtrio
