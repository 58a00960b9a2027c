#pragma once

#include "model/AppModel.h"
#include "model/DeckHighlights.h"
#include "ui/ChordToneRow.h"
#include "ui/ComputerKeyboard.h"
#include "ui/DeckState.h"
#include "ui/FrameState.h"
#include "ui/FretCellRow.h"
#include "ui/MIDIDeviceRow.h"
#include "ui/PianoKeyRow.h"
#include "ui/ProgressionStepRow.h"
#include "ui/ProgressionTemplateRow.h"
#include "ui/ProgressionTransportState.h"
#include "ui/QueuedRefresh.h"
#include "ui/ReadoutState.h"
#include "ui/RowListModel.h"
#include "ui/SavedLoopRow.h"
#include "ui/SavedProgressionRow.h"
#include "ui/SettingsState.h"
#include "ui/ShortcutRow.h"
#include "ui/StripState.h"
#include "ui/SuggestedChordRow.h"

#include <QObject>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <set>

class QQmlEngine;
class QJSEngine;

namespace zemtrio {

// The application model as QML sees it (the singleton "Model"): what each view draws, grouped by view, and the lists
// the views repeat, each announced only when it changed, all derived again at most once a turn of the event loop
// however many changes the model announced; and every user action, forwarded to the model's operation of the same
// meaning. The views draw, lay out and take gestures; every decision is here or in the model.
//
// Threads: the GUI thread, which is the model's main executor.
class ModelBridge : public QObject {
  Q_OBJECT
  QML_NAMED_ELEMENT(Model)
  QML_SINGLETON
  Q_PROPERTY(zemtrio::FrameState frame READ frame NOTIFY frameChanged)
  Q_PROPERTY(zemtrio::ReadoutState readout READ readout NOTIFY readoutChanged)
  Q_PROPERTY(zemtrio::StripState strip READ strip NOTIFY stripChanged)
  Q_PROPERTY(zemtrio::DeckState deck READ deck NOTIFY deckChanged)
  Q_PROPERTY(zemtrio::ProgressionTransportState transport READ transport NOTIFY transportChanged)
  Q_PROPERTY(zemtrio::SettingsState settings READ settings NOTIFY settingsChanged)
  Q_PROPERTY(zemtrio::ViewListModel* tones READ tones CONSTANT)
  Q_PROPERTY(zemtrio::ViewListModel* steps READ steps CONSTANT)
  Q_PROPERTY(zemtrio::ViewListModel* suggestions READ suggestions CONSTANT)
  Q_PROPERTY(zemtrio::ViewListModel* pianoKeys READ pianoKeys CONSTANT)
  Q_PROPERTY(zemtrio::ViewListModel* fretCells READ fretCells CONSTANT)
  Q_PROPERTY(zemtrio::ViewListModel* majorTemplates READ majorTemplates CONSTANT)
  Q_PROPERTY(zemtrio::ViewListModel* minorTemplates READ minorTemplates CONSTANT)
  Q_PROPERTY(zemtrio::ViewListModel* savedProgressions READ savedProgressions CONSTANT)
  Q_PROPERTY(zemtrio::ViewListModel* savedLoops READ savedLoops CONSTANT)
  Q_PROPERTY(zemtrio::ViewListModel* midiDevices READ midiDevices CONSTANT)
  Q_PROPERTY(zemtrio::ViewListModel* shortcuts READ shortcuts CONSTANT)
  Q_PROPERTY(int keyboardOctave READ keyboardOctave NOTIFY keyboardOctaveChanged)
  Q_PROPERTY(QString exportFileName READ exportFileName NOTIFY frameChanged)
  Q_PROPERTY(QUrl exportSuggestedLocation READ exportSuggestedLocation NOTIFY frameChanged)
  // What "Keep that" can keep: the last phrase, then the windows, as its menu lists them.
  Q_PROPERTY(QStringList keepChoices READ keepChoices CONSTANT)

public:
  // The tempo slider's range.
  static constexpr double minimumTempo = 50;
  static constexpr double maximumTempo = 220;

  explicit ModelBridge(AppModel& model, QObject* parent = nullptr);
  // Makes this the "Model" singleton of the engine's QML; before the QML loads.
  void installIn(QQmlEngine& engine);
  // The engine's instance (installIn), as the QML engine asks for it.
  static ModelBridge* create(QQmlEngine* engine, QJSEngine* scriptEngine);

  const FrameState& frame() const { return frame_; }
  const ReadoutState& readout() const { return readout_; }
  const StripState& strip() const { return strip_; }
  const DeckState& deck() const { return deck_; }
  const ProgressionTransportState& transport() const { return transport_; }
  // Default while the settings sheet is not presented.
  const SettingsState& settings() const { return settings_; }
  // The chord's tones, the progression's steps, the suggestions, the 88 keys and the ukulele's cells.
  RowListModel<ChordToneRow>* tones() { return &tones_; }
  RowListModel<ProgressionStepRow>* steps() { return &steps_; }
  RowListModel<SuggestedChordRow>* suggestions() { return &suggestions_; }
  RowListModel<PianoKeyRow>* pianoKeys() { return &pianoKeys_; }
  RowListModel<FretCellRow>* fretCells() { return &fretCells_; }
  // The library's templates by mode; the saved progressions, the saved loops and the MIDI devices, each empty while
  // its sheet is not presented; the keyboard shortcuts.
  RowListModel<ProgressionTemplateRow>* majorTemplates() { return &majorTemplates_; }
  RowListModel<ProgressionTemplateRow>* minorTemplates() { return &minorTemplates_; }
  RowListModel<SavedProgressionRow>* savedProgressions() { return &savedProgressions_; }
  RowListModel<SavedLoopRow>* savedLoops() { return &savedLoops_; }
  RowListModel<MIDIDeviceRow>* midiDevices() { return &midiDevices_; }
  RowListModel<ShortcutRow>* shortcuts() { return &shortcuts_; }
  int keyboardOctave() const { return keyboard_.octave(); }
  QString exportFileName() const;
  // The exported file's name in the user's documents folder.
  QUrl exportSuggestedLocation() const;

  // Chord input.
  Q_INVOKABLE void tapOnScreenKey(int midi);
  Q_INVOKABLE void tapFret(int string, int fret);
  Q_INVOKABLE void confirmChord();
  Q_INVOKABLE void resetInput();
  Q_INVOKABLE void toggleChordModeSelector();
  Q_INVOKABLE void selectLearnMode(const QString& mode);
  Q_INVOKABLE void toggleInstrument();
  // The computer keyboard as a piano, a key held a note held: true when the key plays (or shifts) the piano. A key
  // repeating plays nothing more; a key comes up whatever the modifiers are by then.
  Q_INVOKABLE bool pressComputerKey(int key, int modifiers, bool autoRepeat);
  Q_INVOKABLE bool releaseComputerKey(int key, bool autoRepeat);
  // The window lost the keyboard: every note it holds ends.
  Q_INVOKABLE void releaseComputerNotes();

  // The top bar and the window.
  Q_INVOKABLE void toggleLooper();
  // "Keep that": the n-th of keepChoices (0, the last phrase).
  Q_INVOKABLE void keepThat(int choice);
  QStringList keepChoices() const;
  Q_INVOKABLE void setPresentedSheet(const QString& sheet);
  Q_INVOKABLE void openSavedSheet();
  Q_INVOKABLE void dismissSheet();
  Q_INVOKABLE void dismissError();
  Q_INVOKABLE void dismissExport();
  // A copy of the exported file at the place the user chose (replacing what is there); the reason when it
  // cannot be written, else empty.
  Q_INVOKABLE QString saveExportAs(const QUrl& destination);
  Q_INVOKABLE void showExportInFolder();
  Q_INVOKABLE void sceneBecameInactive();

  // The progression, its suggestions and its transport.
  Q_INVOKABLE void tapSuggestion(int index);
  Q_INVOKABLE void rewind(const QString& stepID);
  Q_INVOKABLE void deleteStep(const QString& stepID);
  Q_INVOKABLE void deleteLastStep();
  Q_INVOKABLE void clearProgression();
  Q_INVOKABLE void undoProgressionReplacement();
  Q_INVOKABLE void toggleProgressionPlayback();
  Q_INVOKABLE void setProgressionBPM(double bpm);
  Q_INVOKABLE void changeTempo(int by);
  Q_INVOKABLE void toggleChordsMode();
  Q_INVOKABLE void toggleSoloMode();
  Q_INVOKABLE void newMelody();
  Q_INVOKABLE void setDifficulty(int index);
  Q_INVOKABLE void setSoloLoop(int index);
  Q_INVOKABLE void transposeProgression(int semitones);
  Q_INVOKABLE void undoTransposition();
  Q_INVOKABLE void nextStyle();
  // The sheets: the library, the saved progressions and loops (by their place or identity), the settings.
  Q_INVOKABLE void applyTemplate(const QString& id);
  Q_INVOKABLE void saveCurrentProgression(const QString& name);
  Q_INVOKABLE void loadProgression(int index);
  Q_INVOKABLE void deleteSavedProgression(int index);
  Q_INVOKABLE void loadLoop(const QString& id);
  Q_INVOKABLE void duplicateLoop(const QString& id);
  Q_INVOKABLE void exportLoop(const QString& id);
  Q_INVOKABLE void confirmLoadLoop();
  Q_INVOKABLE void cancelLoadLoop();
  Q_INVOKABLE void deleteLoop(const QString& id);
  Q_INVOKABLE void setListenEnabled(bool on);
  Q_INVOKABLE void selectMIDIDevice(int index);
  Q_INVOKABLE void setShowScaleDegrees(bool on);
  Q_INVOKABLE void setStrictTheory(bool on);
  Q_INVOKABLE void setKeepWhatIPlay(bool on);
  Q_INVOKABLE void setKeepLength(int index);
  Q_INVOKABLE void setAccidental(int index);
  Q_INVOKABLE void setKeyTonic(int index);
  Q_INVOKABLE void setKeyMode(int index);
  Q_INVOKABLE void setKeyLocked(bool locked);
  Q_INVOKABLE void setSoundEnabled(bool on);
  Q_INVOKABLE void setUkuleleStyle(int index);
  Q_INVOKABLE void setPlayStyle(int index);
  Q_INVOKABLE void setCountInEnabled(bool on);
  Q_INVOKABLE void setAutoConnectAudioPorts(bool on);
  Q_INVOKABLE void pickKeyboardAudio(int index);
  Q_INVOKABLE void setAudioLatencyFineAdjustment(double milliseconds);
  Q_INVOKABLE void resetAudioLatencyFineAdjustment();

  // A keyboard shortcut's action (see Shortcuts); false for one the model does not perform.
  Q_INVOKABLE bool perform(const QString& action);

Q_SIGNALS:
  void frameChanged();
  void readoutChanged();
  void stripChanged();
  void deckChanged();
  void transportChanged();
  void settingsChanged();
  void keyboardOctaveChanged();
  // The keyboard should bring notes into view (the notes it follows gained some): the left edge of the lowest, the
  // right edge of the highest, and the middle of the white key to centre, in white-key widths.
  void followRequested(double left, double right, double centre);

private:
  void refresh();
  void refreshSheets();
  void followNewNotes(const std::set<int>& followed);
  FrameState frameState() const;
  ReadoutState readoutState() const;
  StripState stripState() const;
  DeckState deckState() const;
  ProgressionTransportState transportState() const;
  SettingsState settingsState() const;
  std::vector<ChordToneRow> toneRows() const;
  std::vector<ProgressionStepRow> stepRows() const;
  std::vector<SuggestedChordRow> suggestionRows() const;
  std::vector<SavedProgressionRow> savedProgressionRows() const;
  std::vector<SavedLoopRow> savedLoopRows() const;
  std::vector<MIDIDeviceRow> midiDeviceRows() const;
  std::optional<SavedLoop> savedLoop(const QString& id) const;

  AppModel& model_;
  ComputerKeyboard keyboard_;
  FrameState frame_;
  ReadoutState readout_;
  StripState strip_;
  DeckState deck_;
  ProgressionTransportState transport_;
  SettingsState settings_;
  RowListModel<ChordToneRow> tones_;
  RowListModel<ProgressionStepRow> steps_;
  RowListModel<SuggestedChordRow> suggestions_;
  RowListModel<PianoKeyRow> pianoKeys_;
  RowListModel<FretCellRow> fretCells_;
  RowListModel<ProgressionTemplateRow> majorTemplates_;
  RowListModel<ProgressionTemplateRow> minorTemplates_;
  RowListModel<SavedProgressionRow> savedProgressions_;
  RowListModel<SavedLoopRow> savedLoops_;
  RowListModel<MIDIDeviceRow> midiDevices_;
  RowListModel<ShortcutRow> shortcuts_;
  std::set<int> followed_;
  QueuedRefresh queuedRefresh_;
  std::vector<ChangeSignal::Subscription> subscriptions_;
};

} // namespace zemtrio
