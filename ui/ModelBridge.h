#pragma once

#include "model/AppModel.h"
#include "model/DeckHighlights.h"
#include "ui/ComputerKeyboard.h"

#include <QObject>
#include <QVariantList>
#include <QVariantMap>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <set>

class QQmlEngine;
class QJSEngine;

namespace zemtrio {

// The application model as QML sees it (the singleton "Model"): what each view draws, grouped by view, each group
// announced only when it changed; and every user action, forwarded to the model's operation of the same meaning.
// The views draw, lay out and take gestures; every decision is here or in the model.
//
// Threads: the GUI thread, which is the model's main executor.
class ModelBridge : public QObject {
  Q_OBJECT
  QML_NAMED_ELEMENT(Model)
  QML_SINGLETON
  Q_PROPERTY(QVariantMap frame READ frame NOTIFY frameChanged)
  Q_PROPERTY(QVariantMap readout READ readout NOTIFY readoutChanged)
  Q_PROPERTY(QVariantMap strip READ strip NOTIFY stripChanged)
  Q_PROPERTY(QVariantMap deck READ deck NOTIFY deckChanged)
  Q_PROPERTY(QVariantMap transport READ transport NOTIFY transportChanged)
  Q_PROPERTY(QVariantMap sheet READ sheet NOTIFY sheetChanged)
  Q_PROPERTY(QVariantList shortcuts READ shortcuts CONSTANT)
  Q_PROPERTY(int keyboardOctave READ keyboardOctave NOTIFY keyboardOctaveChanged)
  Q_PROPERTY(QString exportFileName READ exportFileName NOTIFY frameChanged)
  Q_PROPERTY(QUrl exportSuggestedLocation READ exportSuggestedLocation NOTIFY frameChanged)

public:
  // The tempo slider's range.
  static constexpr double minimumTempo = 50;
  static constexpr double maximumTempo = 220;

  explicit ModelBridge(AppModel& model, QObject* parent = nullptr);
  // Makes this the "Model" singleton of the engine's QML; before the QML loads.
  void installIn(QQmlEngine& engine);
  // The engine's instance (installIn), as the QML engine asks for it.
  static ModelBridge* create(QQmlEngine* engine, QJSEngine* scriptEngine);

  const QVariantMap& frame() const { return frame_; }
  const QVariantMap& readout() const { return readout_; }
  const QVariantMap& strip() const { return strip_; }
  const QVariantMap& deck() const { return deck_; }
  const QVariantMap& transport() const { return transport_; }
  const QVariantMap& sheet() const { return sheet_; }
  QVariantList shortcuts() const;
  int keyboardOctave() const { return keyboard_.octave(); }
  QString exportFileName() const;
  // The exported file's name in the user's documents folder.
  QUrl exportSuggestedLocation() const;

  // Chord input.
  Q_INVOKABLE void tapKey(int midi);
  Q_INVOKABLE void tapFret(int string, int fret);
  Q_INVOKABLE void confirmChord();
  Q_INVOKABLE void resetInput();
  Q_INVOKABLE void toggleChordModeSelector();
  Q_INVOKABLE void selectLearnMode(const QString& mode);
  Q_INVOKABLE void toggleInstrument();
  // The computer keyboard as a piano: true when the key plays (or shifts) the on-screen keyboard.
  Q_INVOKABLE bool pressComputerKey(int key, int modifiers, bool autoRepeat);

  // The top bar and the window.
  Q_INVOKABLE void toggleLooper();
  Q_INVOKABLE void openSheet(const QString& sheet);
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
  Q_INVOKABLE void togglePlayback();
  Q_INVOKABLE void setTempo(double bpm);
  Q_INVOKABLE void changeTempo(int by);
  Q_INVOKABLE void toggleSolo();
  Q_INVOKABLE void toggleChords();
  Q_INVOKABLE void newMelody();
  Q_INVOKABLE void setDifficulty(int index);
  Q_INVOKABLE void setSoloLength(int index);
  Q_INVOKABLE void transposeBy(int semitones);
  Q_INVOKABLE void undoTransposition();
  Q_INVOKABLE void nextStyle();
  // The sheets: the library, the saved progressions and loops (by their place or identity), the settings.
  Q_INVOKABLE void applyTemplate(const QString& id);
  Q_INVOKABLE void saveProgression(const QString& name);
  Q_INVOKABLE void loadProgression(int index);
  Q_INVOKABLE void deleteSavedProgression(int index);
  Q_INVOKABLE void loadLoop(const QString& id);
  Q_INVOKABLE void duplicateLoop(const QString& id);
  Q_INVOKABLE void exportLoop(const QString& id);
  Q_INVOKABLE void deleteLoop(const QString& id);
  Q_INVOKABLE void setListenEnabled(bool on);
  Q_INVOKABLE void selectDevice(int index);
  Q_INVOKABLE void setShowScaleDegrees(bool on);
  Q_INVOKABLE void setAccidental(int index);
  Q_INVOKABLE void setTonic(int index);
  Q_INVOKABLE void setMode(int index);
  Q_INVOKABLE void setKeyLocked(bool locked);
  Q_INVOKABLE void setSoundEnabled(bool on);
  Q_INVOKABLE void setUkuleleStyle(int index);
  Q_INVOKABLE void setPlayStyle(int index);
  Q_INVOKABLE void setCountInEnabled(bool on);
  Q_INVOKABLE void setAutoConnectAudioPorts(bool on);
  Q_INVOKABLE void selectKeyboardAudio(int index);
  Q_INVOKABLE void setAlignment(double milliseconds);
  Q_INVOKABLE void resetAlignment();

  // A keyboard shortcut's action (see Shortcuts); false for one the model does not perform.
  Q_INVOKABLE bool perform(const QString& action);

Q_SIGNALS:
  void frameChanged();
  void readoutChanged();
  void stripChanged();
  void deckChanged();
  void transportChanged();
  void sheetChanged();
  void keyboardOctaveChanged();
  // The keyboard should bring notes into view (the notes it follows gained some): the left edge of the lowest, the
  // right edge of the highest, and the middle of the white key to centre, in white-key widths.
  void followRequested(double left, double right, double centre);

private:
  void refresh();
  void followNewNotes(const std::set<int>& followed);
  QVariantMap frameState() const;
  QVariantMap readoutState() const;
  QVariantMap stripState() const;
  QVariantMap deckState(const DeckHighlights& highlights) const;
  QVariantMap transportState() const;
  QVariantMap sheetState() const;
  QVariantMap settingsState() const;
  std::optional<SavedLoop> savedLoop(const QString& id) const;

  AppModel& model_;
  ComputerKeyboard keyboard_;
  QVariantMap frame_;
  QVariantMap readout_;
  QVariantMap strip_;
  QVariantMap deck_;
  QVariantMap transport_;
  QVariantMap sheet_;
  std::set<int> followed_;
  std::vector<ChangeSignal::Subscription> subscriptions_;
};

} // namespace zemtrio
