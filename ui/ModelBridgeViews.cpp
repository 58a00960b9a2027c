/*
 * Turns the model's current state into the maps behind the main window: the frame, the chord
 * readout, the progression strip, the instrument deck and the transport. Each method is const and
 * derives its whole map from the model on every call, so the maps hold copies that do not follow
 * later changes and must be asked for again. Small helpers turn enums, keys and fret cells into
 * the texts and lists placed in them. The map keys and the dot names are a contract with the
 * views: renaming one here needs the same change there.
 */
#include "ui/ModelBridge.h"

#include "keyboard/MIDIService.h"
#include "model/FretCellFace.h"
#include "model/PianoKeyFace.h"
#include "playback/NativeAudioEngine.h"
#include "ui/QmlValues.h"

#include <cmath>

namespace zemtrio {

namespace {

using QmlValues::pianoKeys;
using QmlValues::text;

// The view gets the dot as a word and not as an enum number, so reordering the enum does not
// change what it reads. No dot gives an empty string.
QString dotName(FretCellFace::Dot dot) {
  switch (dot) {
  case FretCellFace::Dot::flash: return "flash";
  case FretCellFace::Dot::selected: return "selected";
  case FretCellFace::Dot::openString: return "openString";
  case FretCellFace::Dot::scale: return "scale";
  case FretCellFace::Dot::chordShape: return "chordShape";
  case FretCellFace::Dot::none: break;
  }
  return "";
}

QVariantList fretCells(const std::vector<FretCellFace>& faces) {
  QVariantList cells;
  for (const FretCellFace& face : faces)
    cells.push_back(QVariantMap{{"string", face.string},
                                {"fret", face.fret},
                                {"dot", dotName(face.dot)},
                                {"name", text(face.name)},
                                {"degree", text(face.degree)},
                                {"accessibleName", text(face.accessibleName)},
                                {"accessibleValue", text(face.accessibleValue)}});
  return cells;
}

// A negative number brings its own sign, so only the plus is added: 3 gives +3 ST and -2 gives -2
// ST. Zero shows the control's name instead of a number.
QString transposeLabel(int transpose) {
  if (transpose == 0) return "TRANSPOSE";
  return (transpose > 0 ? "+" : "") + QString::number(transpose) + " ST";
}

// A minor key is marked by an m after the tonic, as in KEY Am; a major key is the bare tonic, as
// in KEY C.
QString keyText(const KeyState& key) {
  return "KEY " + text(key.tonic) + (key.mode == KeyMode::minor ? "m" : "");
}

template <typename Values> QStringList labels(const Values& values) {
  QStringList list;
  for (const auto value : values) list.push_back(text(label(value)));
  return list;
}

// As with any search by end iterator, a value not in the list gives the list's size, which is no
// valid position.
template <typename Values, typename Value> int indexOf(const Values& values, Value value) {
  return static_cast<int>(std::ranges::find(values, value) - values.begin());
}

} // namespace

QVariantMap ModelBridge::frameState() const {
  const std::optional<MIDIDevice>& device = model_.midi().connectedDevice();
  const std::optional<PresentedSheet> sheet = model_.presentedSheet();
  // An error counts as present even if its message is empty, because hasError tests the optional
  // and not the text. Looping needs a connected device with a source, so a device that has only a
  // destination does not enable it.
  return {{"workspace", text(toString(model_.workspace()))},
          {"instrument", text(toString(model_.instrument()))},
          {"presentedSheet", sheet ? text(toString(*sheet)) : QString()},
          {"hasError", model_.errorMessage().has_value()},
          {"errorMessage", text(model_.errorMessage().value_or(""))},
          {"exportPath", model_.exportURL() ? QString::fromStdString(model_.exportURL()->string()) : QString()},
          {"canLoop", device && device->source.has_value()},
          {"routeDescription", text(model_.audio().routeDescription())},
          {"soundIsSimulated", model_.soundIsSimulated()}};
}

QVariantMap ModelBridge::readoutState() const {
  const std::optional<DetectedChord> chord = model_.detectedChord();
  QVariantList tones;
  if (chord)
    for (const ChordTone& tone : chord->tones) tones.push_back(QVariantMap{{"note", text(tone.note)}, {"role", text(tone.role)}});
  const bool listenEnabled = model_.settings().listenEnabled;
  // Listening means more than the switch being on: at least one external note must be held as
  // well. Without a chord, the name and the tones are empty.
  return {{"hasChord", chord.has_value()},
          {"name", chord ? text(chord->name) : QString()},
          {"tones", tones},
          {"listening", listenEnabled && !model_.externalHeldMIDIs().empty()},
          {"listenEnabled", listenEnabled},
          {"hasOnScreenInput", model_.hasOnScreenInput()},
          {"learnMode", text(toString(model_.learnMode()))},
          {"showingChordModeSelector", model_.showingChordModeSelector()}};
}

QVariantMap ModelBridge::stripState() const {
  QVariantList steps;
  const std::vector<ProgressionStep>& progression = model_.progression();
  for (std::size_t position = 0; position < progression.size(); ++position) {
    const ProgressionStep& step = progression[position];
    // A step is marked only while the progression plays, so the play index alone never lights one.
    // A step without a roman numeral shows a dash.
    steps.push_back(QVariantMap{
        {"id", text(step.id.text())},
        {"name", text(step.name)},
        {"roman", step.roman ? text(*step.roman) : QString("—")},
        {"playing", model_.isProgressionPlaying() && model_.progressionPlayIndex() == static_cast<int>(position)}});
  }
  // The steps are filled in even when the strip is hidden. transportState uses the same condition,
  // so both appear and vanish together.
  return {{"visible", model_.learnMode() == LearnMode::progression && !progression.empty()}, {"steps", steps}};
}

// Piano keys and fret cells are both built, whichever instrument is selected, and from the same
// highlights.
QVariantMap ModelBridge::deckState(const DeckHighlights& highlights) const {
  return {{"instrument", text(toString(model_.instrument()))},
          {"pianoKeys", pianoKeys(PianoKeyFace::keyboard(model_, highlights))},
          {"fretCells", fretCells(FretCellFace::fretboard(model_, highlights))},
          {"ukuleleReady", model_.audio().isUkuleleReady()}};
}

QVariantMap ModelBridge::transportState() const {
  QVariantList suggestions;
  // The comparison takes in the suggestion as a whole, not just its id, to decide which one is
  // being previewed.
  for (const Suggestion& suggestion : model_.suggestions())
    suggestions.push_back(QVariantMap{{"id", text(suggestion.id())},
                                      {"name", text(suggestion.name)},
                                      {"roman", text(suggestion.roman)},
                                      {"previewed", model_.previewedSuggestion() == suggestion}});
  const AppSettings& settings = model_.settings();
  // The bpm entry keeps its fraction for the control, while the text is rounded down: 92.7 shows
  // as 92 BPM.
  return {{"visible", model_.learnMode() == LearnMode::progression && !model_.progression().empty()},
          {"suggestions", suggestions},
          {"playing", model_.isProgressionPlaying()},
          {"bpm", model_.progressionBPM()},
          {"bpmText", QString::number(static_cast<int>(std::floor(model_.progressionBPM()))) + " BPM"},
          {"minimumBPM", minimumTempo},
          {"maximumBPM", maximumTempo},
          {"soloSelected", model_.chordsMode()},
          {"chordsSelected", model_.soloMode()},
          {"transpose", model_.transpose()},
          {"transposeLabel", transposeLabel(model_.transpose())},
          {"keyText", keyText(model_.key())},
          {"difficulties", labels(allDifficulties)},
          {"difficulty", indexOf(allDifficulties, settings.difficulty)},
          {"soloLengths", labels(allSoloLoops)},
          {"soloLength", indexOf(allSoloLoops, settings.soloLoop)}};
}

} // namespace zemtrio
