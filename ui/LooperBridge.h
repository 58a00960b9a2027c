#pragma once

#include "model/AppModel.h"
#include "model/LooperScreen.h"
#include "ui/ChordSegmentRow.h"
#include "ui/CurrentLoopState.h"
#include "ui/LoopLayerRow.h"
#include "ui/LooperDialogsState.h"
#include "ui/LooperDockState.h"
#include "ui/LooperPanelState.h"
#include "ui/PianoKeyRow.h"
#include "ui/QueuedRefresh.h"
#include "ui/RowListModel.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace zemtrio {

// The looper as the looper screen sees it (the singleton "Looper"): the transport panel, the current loop (its
// timeline's chords, its layers and actions), the dialogs and the keyboard dock, each announced only when it
// changed, all derived again at most once a turn of the event loop; the playhead on its own, as it moves sixty
// times a second. Every button calls the looper, the audio engine or the model through here.
//
// Threads: the GUI thread, which is the model's main executor.
class LooperBridge : public QObject {
  Q_OBJECT
  QML_NAMED_ELEMENT(Looper)
  QML_SINGLETON
  Q_PROPERTY(zemtrio::LooperPanelState panel READ panel NOTIFY panelChanged)
  Q_PROPERTY(zemtrio::CurrentLoopState loop READ loop NOTIFY loopChanged)
  Q_PROPERTY(zemtrio::LooperDialogsState dialogs READ dialogs NOTIFY dialogsChanged)
  Q_PROPERTY(zemtrio::LooperDockState dock READ dock NOTIFY dockChanged)
  Q_PROPERTY(zemtrio::ViewListModel* segments READ segments CONSTANT)
  Q_PROPERTY(zemtrio::ViewListModel* layers READ layers CONSTANT)
  Q_PROPERTY(zemtrio::ViewListModel* dockKeys READ dockKeys CONSTANT)
  Q_PROPERTY(double playheadShare READ playheadShare NOTIFY playheadChanged)
  Q_PROPERTY(QString playheadText READ playheadText NOTIFY playheadChanged)

public:
  explicit LooperBridge(AppModel& model, QObject* parent = nullptr);
  // Makes this the "Looper" singleton of the engine's QML; before the QML loads.
  void installIn(QQmlEngine& engine);
  static LooperBridge* create(QQmlEngine* engine, QJSEngine* scriptEngine);

  const LooperPanelState& panel() const { return panel_; }
  const CurrentLoopState& loop() const { return loop_; }
  const LooperDialogsState& dialogs() const { return dialogs_; }
  const LooperDockState& dock() const { return dock_; }
  // The current loop's chords along its timeline and its layers (empty without a loop), and the dock's 88 keys.
  RowListModel<ChordSegmentRow>* segments() { return &segments_; }
  RowListModel<LoopLayerRow>* layers() { return &layers_; }
  RowListModel<PianoKeyRow>* dockKeys() { return &dockKeys_; }
  double playheadShare() const { return playheadShare_; }
  const QString& playheadText() const { return playheadText_; }

  // The transport panel.
  Q_INVOKABLE void recordTapped();
  Q_INVOKABLE void playPauseTapped();
  Q_INVOKABLE void toggleOverdub();
  Q_INVOKABLE void setBpm(double bpm);
  Q_INVOKABLE void tapTempo();
  Q_INVOKABLE void setMeter(int index);
  Q_INVOKABLE void setCountInEnabled(bool on);
  Q_INVOKABLE void setPlaybackSource(int index);

  // The loop: its chords, layers and actions.
  Q_INVOKABLE void updateChordSegment(const QString& segmentID, const QString& name);
  Q_INVOKABLE void deleteLayerOrLoop(const QString& layerID);
  Q_INVOKABLE void toggleMute(const QString& layerID);
  Q_INVOKABLE void undoLastOverdub();
  Q_INVOKABLE void createProgressionFromCurrentLoop();
  Q_INVOKABLE void undoQuantization();
  Q_INVOKABLE void exportCurrentLoop();

  // The dialogs.
  Q_INVOKABLE void openQuantization();
  Q_INVOKABLE void pickQuantizationStrength(int index);
  Q_INVOKABLE void applyQuantization();
  Q_INVOKABLE void cancelQuantizationPreview();
  Q_INVOKABLE void closeQuantization();
  Q_INVOKABLE void discardAndRecord();
  Q_INVOKABLE void keepLoop();
  Q_INVOKABLE void loopbackIsOff();
  Q_INVOKABLE void useMIDIOnly();
  Q_INVOKABLE void cancelLoopback();
  Q_INVOKABLE void askForName();
  Q_INVOKABLE void saveCurrentLoop(const QString& name);
  Q_INVOKABLE void cancelSave();

  // A keyboard shortcut's action, when it is the looper's (in the looper, Space plays and pauses the loop); false
  // for the others.
  Q_INVOKABLE bool perform(const QString& action);

Q_SIGNALS:
  void panelChanged();
  void loopChanged();
  void dialogsChanged();
  void dockChanged();
  void playheadChanged();

private:
  void refresh();
  void onScreen(void (LooperScreen::*step)());
  LooperPanelState panelState() const;
  CurrentLoopState loopState() const;
  LooperDialogsState dialogsState() const;
  LooperDockState dockState() const;
  std::vector<ChordSegmentRow> segmentRows() const;
  std::vector<LoopLayerRow> layerRows() const;
  void refreshDockKeys();
  void refreshPlayhead();

  AppModel& model_;
  LooperScreen screen_;
  LooperPanelState panel_;
  CurrentLoopState loop_;
  LooperDialogsState dialogs_;
  LooperDockState dock_;
  RowListModel<ChordSegmentRow> segments_;
  RowListModel<LoopLayerRow> layers_;
  RowListModel<PianoKeyRow> dockKeys_;
  double playheadShare_ = 0;
  QString playheadText_;
  QueuedRefresh queuedRefresh_;
  std::vector<ChangeSignal::Subscription> subscriptions_;
};

} // namespace zemtrio
