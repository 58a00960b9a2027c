/*
 * Carries changes from the application model to QML and user actions from QML to the model. A
 * change signal from the model or one of its services requests a queued refresh(), which derives
 * the view states and row lists again; publish() announces a state only where it differs. In the
 * other direction, the invokable methods parse or range-check what QML passes, then call the model
 * directly or run a named action through performUserAction. They do not edit the published states
 * themselves, so a view sees the outcome of an action with the refresh that follows the model's
 * signal. The keyboard's octave is the exception: it lives in keyboard_ and is announced at once.
 */
#include "ui/ModelBridge.h"

#include "keyboard/ListenEngine.h"
#include "loops/PhraseChoice.h"
#include "model/FretCellFace.h"
#include "model/PianoKeyFace.h"
#include "ui/QmlValues.h"
#include "ui/Shortcuts.h"
#include "ui/ViewActions.h"

#include <QDesktopServices>
#include <QDir>
#include <QQmlEngine>
#include <QStandardPaths>

#include <algorithm>

namespace zemtrio {

namespace {

// Stores the value before emitting, because QML bindings read the getter again while the signal is
// handled. The comparison decides everything: a difference that Value's operator== did not see
// would never reach the views.
template <typename Value> void publish(ModelBridge* bridge, Value& field, Value value, void (ModelBridge::*changed)()) {
  if (field == value) return;
  field = std::move(value);
  Q_EMIT(bridge->*changed)();
}

// Step IDs cross into QML as text. Text that does not parse gives an empty result, on which rewind
// and deleteStep do nothing.
std::optional<Uuid> uuidOf(const QString& text) { return Uuid::parse(text.toStdString()); }

} // namespace

// The model is held by reference and must outlive the bridge. The request callbacks use
// queuedRefresh_, so subscriptions_ is declared after it and is destroyed first.
ModelBridge::ModelBridge(AppModel& model, QObject* parent)
    : QObject(parent), model_(model), queuedRefresh_(*this, [this] { refresh(); }) {
  // One callback serves every signal: refresh() derives everything again, so it need not know
  // which part changed.
  const auto request = [this] { queuedRefresh_.request(); };
  subscriptions_.push_back(model_.changed().subscribe(request));
  subscriptions_.push_back(model_.listen().changed().subscribe(request));
  subscriptions_.push_back(model_.audio().changed().subscribe(request));
  subscriptions_.push_back(model_.midi().changed().subscribe(request));
  subscriptions_.push_back(model_.audio().loopAudio().changed().subscribe(request));
  // These three lists take nothing from the model, so they are filled once here and refresh()
  // leaves them alone.
  majorTemplates_.assign(QmlValues::templates(KeyMode::major));
  minorTemplates_.assign(QmlValues::templates(KeyMode::minor));
  shortcuts_.assign(Shortcuts::rows());
  // Called directly, not queued, so that the states and lists are filled before QML first reads
  // them.
  refresh();
}

// Leaves the pointer on the engine as a property, under the name and the QObject* type with which
// create() takes it out again.
void ModelBridge::installIn(QQmlEngine& engine) { engine.setProperty("zemtrioModel", QVariant::fromValue<QObject*>(this)); }

ModelBridge* ModelBridge::create(QQmlEngine* engine, QJSEngine*) {
  auto* bridge = qobject_cast<ModelBridge*>(engine->property("zemtrioModel").value<QObject*>());
  // An engine owns the singleton a factory hands it unless told otherwise, and would delete a
  // bridge that belongs to the C++ side.
  QQmlEngine::setObjectOwnership(bridge, QQmlEngine::CppOwnership);
  return bridge;
}

// Every view is derived again and announced only where it differs; the sheets last, as a sheet just presented lays
// itself out before its content comes (the settings' rows wrap their values only once laid out).
void ModelBridge::refresh() {
  // Taken once, so that the piano keys, the fret cells and the notes followed agree with each
  // other within a refresh.
  const DeckHighlights highlights = DeckHighlights::of(model_);
  tones_.assign(toneRows());
  steps_.assign(stepRows());
  suggestions_.assign(suggestionRows());
  pianoKeys_.assign(QmlValues::pianoKeys(PianoKeyFace::keyboard(model_, highlights)));
  fretCells_.assign(QmlValues::fretCells(FretCellFace::fretboard(model_, highlights)));
  publish(this, frame_, frameState(), &ModelBridge::frameChanged);
  publish(this, readout_, readoutState(), &ModelBridge::readoutChanged);
  publish(this, strip_, stripState(), &ModelBridge::stripChanged);
  publish(this, deck_, deckState(), &ModelBridge::deckChanged);
  publish(this, transport_, transportState(), &ModelBridge::transportChanged);
  refreshSheets();
  // Runs last because it reads the key edges from pianoKeys_, and so that its signal finds the
  // views' data already renewed.
  followNewNotes(highlights.keyboardFollowedMIDIs);
}

// Only the sheet presented is derived: a store of years of loops costs nothing while its list is closed.
void ModelBridge::refreshSheets() {
  // With no sheet presented the optional equals none of the three values, so the lists are emptied
  // and the settings return to their defaults.
  const std::optional<PresentedSheet> sheet = model_.presentedSheet();
  const bool savedShown = sheet == PresentedSheet::saved;
  const bool loopsShown = sheet == PresentedSheet::loops;
  const bool settingsShown = sheet == PresentedSheet::settings;
  savedProgressions_.assign(savedShown ? savedProgressionRows() : std::vector<SavedProgressionRow>{});
  savedLoops_.assign(loopsShown ? savedLoopRows() : std::vector<SavedLoopRow>{});
  midiDevices_.assign(settingsShown ? midiDeviceRows() : std::vector<MIDIDeviceRow>{});
  publish(this, settings_, settingsShown ? settingsState() : SettingsState{}, &ModelBridge::settingsChanged);
}

// Only notes that were not followed before move the keyboard; releasing keys never does.
void ModelBridge::followNewNotes(const std::set<int>& followed) {
  // Must come before followed_ is replaced. From {60, 64} to {60, 64, 67} the 67 counts as gained;
  // from there to {60} nothing does.
  const bool gained = std::ranges::any_of(followed, [this](int note) { return !followed_.contains(note); });
  followed_ = followed;
  // A note outside the drawn keyboard has no row in pianoKeys_ and would index past its ends. It
  // still enters followed_ above.
  std::set<int> shown;
  std::ranges::copy_if(followed, std::inserter(shown, shown.end()),
                       [](int note) { return note >= PianoKeyFace::lowest && note <= PianoKeyFace::highest; });
  if (!gained || shown.empty()) return;
  const std::vector<PianoKeyRow>& keys = pianoKeys_.rows();
  // The rows hold one key per MIDI note in rising order, so PianoKeyFace::lowest is row 0. The set
  // is sorted, so its first and last notes are the outermost ones.
  const PianoKeyRow& lowest = keys[static_cast<std::size_t>(*shown.begin() - PianoKeyFace::lowest)];
  const PianoKeyRow& highest = keys[static_cast<std::size_t>(*shown.rbegin() - PianoKeyFace::lowest)];
  // The left edge plus the span gives the highest key's right edge. The added 0.5 is half a white
  // key's width, which moves the centre to the middle of that key.
  Q_EMIT followRequested(lowest.leftEdge, highest.leftEdge + highest.span,
                         PianoKeyFace::centreOf(*shown.begin(), *shown.rbegin()) + 0.5);
}

void ModelBridge::tapOnScreenKey(int midi) { model_.tapOnScreenKey(midi); }
void ModelBridge::tapFret(int string, int fret) { model_.tapFret(string, fret); }
void ModelBridge::confirmChord() { model_.confirmChord(); }
void ModelBridge::resetInput() { model_.resetInput(); }
void ModelBridge::toggleChordModeSelector() { model_.toggleChordModeSelector(); }
void ModelBridge::toggleInstrument() { model_.toggleInstrument(); }

void ModelBridge::selectLearnMode(const QString& mode) {
  if (const std::optional<LearnMode> learnMode = learnModeFromString(mode.toStdString()))
    model_.selectLearnMode(*learnMode);
}

bool ModelBridge::pressComputerKey(int key, int modifiers, bool autoRepeat) {
  // Keypad keys carry KeypadModifier by themselves, so it is masked out. Any other modifier, such
  // as Ctrl, leaves the key to the rest of the window.
  if ((static_cast<unsigned>(modifiers) & ~static_cast<unsigned>(Qt::KeypadModifier)) != 0) return false;
  // Checked before autoRepeat, so repeats of an octave key are handled like first presses.
  if (keyboard_.shiftFor(key)) {
    Q_EMIT keyboardOctaveChanged();
    return true;
  }
  if (!keyboard_.noteFor(key)) return false;
  // A repeat is still reported as taken, so that it does not go on to other handlers, but it
  // starts no second note.
  if (autoRepeat) return true;
  if (const std::optional<int> note = keyboard_.press(key)) model_.computerKeys().press(*note);
  return true;
}

// A repeating key sends its release too (before its next press): the key is still down.
bool ModelBridge::releaseComputerKey(int key, bool autoRepeat) {
  if (autoRepeat) return keyboard_.noteFor(key).has_value();
  const std::optional<int> note = keyboard_.release(key);
  if (note) model_.computerKeys().release(*note);
  return note.has_value();
}

// Both sides are cleared together: keyboard_ knows the keys held, computerKeys() the notes they
// started. Clearing one alone would leave the two disagreeing about what still sounds.
void ModelBridge::releaseComputerNotes() {
  keyboard_.releaseAll();
  model_.computerKeys().releaseAll();
}

void ModelBridge::toggleLooper() { performUserAction(model_, "toggleLooper"); }

void ModelBridge::keepThat(int choice) {
  // The index is a place in allPhraseChoices, the array keepChoices() walks for its labels, so the
  // menu's order and this lookup cannot drift apart.
  if (choice < 0 || choice >= static_cast<int>(allPhraseChoices.size())) return;
  const PhraseChoice chosen = allPhraseChoices[static_cast<std::size_t>(choice)];
  performUserAction(model_, "keepThat", {{std::string(phraseChoiceTexts.text(chosen))}});
}

QStringList ModelBridge::keepChoices() const {
  QStringList labels;
  for (const PhraseChoice choice : allPhraseChoices) labels.push_back(QString::fromUtf8(phraseChoiceTexts.label(choice)));
  return labels;
}

void ModelBridge::setPresentedSheet(const QString& sheet) {
  // An unknown name leaves the present sheet as it is; closing goes through dismissSheet, which
  // passes an empty optional.
  if (const std::optional<PresentedSheet> presented = presentedSheetFromString(sheet.toStdString()))
    model_.setPresentedSheet(presented);
}

// The folder button: the saved loops in the looper, the saved progressions elsewhere.
void ModelBridge::openSavedSheet() { performUserAction(model_, "openSavedSheet"); }

void ModelBridge::dismissSheet() { model_.setPresentedSheet(std::nullopt); }
void ModelBridge::dismissError() { model_.dismissError(); }
void ModelBridge::dismissExport() { model_.dismissExport(); }
QString ModelBridge::exportFileName() const {
  const std::optional<std::filesystem::path>& exported = model_.exportURL();
  return exported ? QString::fromStdString(exported->filename().string()) : QString();
}

// The Documents folder, or the home folder on a desktop that has none (a dialog on a missing folder shows nothing).
QUrl ModelBridge::exportSuggestedLocation() const {
  const QDir documents(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
  // An export named take.wav is suggested as take.wav inside whichever folder is chosen here.
  const QDir folder = documents.exists() ? documents : QDir::home();
  return QUrl::fromLocalFile(folder.filePath(exportFileName()));
}

QString ModelBridge::saveExportAs(const QUrl& destination) {
  const std::optional<std::filesystem::path>& exported = model_.exportURL();
  if (!exported || !destination.isLocalFile()) return "Choose a file on this computer.";
  std::error_code error;
  // The error_code overload reports a failure as a value; the throwing one would send an exception
  // through the QML call. The exported file itself stays in place.
  std::filesystem::copy_file(*exported, destination.toLocalFile().toStdString(),
                             std::filesystem::copy_options::overwrite_existing, error);
  return error ? QString::fromStdString("The file could not be saved there: " + error.message()) : QString();
}

void ModelBridge::showExportInFolder() {
  if (const std::optional<std::filesystem::path>& exported = model_.exportURL())
    QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(exported->parent_path().string())));
}

void ModelBridge::sceneBecameInactive() { model_.sceneBecameInactive(); }

// A first tap previews a suggestion, a second tap on the same one adds it.
void ModelBridge::tapSuggestion(int index) { performUserAction(model_, "tapSuggestion", {{std::int64_t{index}}}); }

void ModelBridge::rewind(const QString& stepID) {
  if (const std::optional<Uuid> id = uuidOf(stepID)) model_.rewind(*id);
}

void ModelBridge::deleteStep(const QString& stepID) {
  if (const std::optional<Uuid> id = uuidOf(stepID)) model_.deleteStep(*id);
}

void ModelBridge::deleteLastStep() { performUserAction(model_, "deleteLastStep"); }

void ModelBridge::clearProgression() { model_.clearProgression(); }
void ModelBridge::undoProgressionReplacement() { model_.undoProgressionReplacement(); }
void ModelBridge::toggleProgressionPlayback() { model_.toggleProgressionPlayback(); }
// Rounds to whole beats, then holds the range: 119.6 becomes 120, and 49.2 becomes 49 and then 50.
void ModelBridge::setProgressionBPM(double bpm) { model_.setProgressionBPM(std::clamp(std::round(bpm), minimumTempo, maximumTempo)); }
// Goes through setProgressionBPM so that steps stop at the ends: 218 plus 5 gives 220, not 223.
void ModelBridge::changeTempo(int by) { setProgressionBPM(model_.progressionBPM() + by); }
void ModelBridge::toggleChordsMode() { performUserAction(model_, "toggleChordsMode"); }
void ModelBridge::toggleSoloMode() { performUserAction(model_, "toggleSoloMode"); }
void ModelBridge::newMelody() { model_.newMelody(); }

void ModelBridge::setDifficulty(int index) {
  // The index is a place in allDifficulties, the array whose labels the settings list. A picker
  // without a selection may send -1, which is ignored.
  if (index < 0 || index >= static_cast<int>(allDifficulties.size())) return;
  model_.updateSettings([&](AppSettings& settings) { settings.difficulty = allDifficulties[static_cast<std::size_t>(index)]; });
}

void ModelBridge::setSoloLoop(int index) {
  if (index < 0 || index >= static_cast<int>(allSoloLoops.size())) return;
  model_.updateSettings([&](AppSettings& settings) { settings.soloLoop = allSoloLoops[static_cast<std::size_t>(index)]; });
}

void ModelBridge::transposeProgression(int semitones) { model_.transposeProgression(semitones); }
void ModelBridge::undoTransposition() { performUserAction(model_, "undoTransposition"); }

// The accompaniment style of the instrument shown, one further (after the last, the first).
void ModelBridge::nextStyle() { performUserAction(model_, "nextStyle"); }

bool ModelBridge::perform(const QString& action) { return Shortcuts::perform(*this, action); }

} // namespace zemtrio
