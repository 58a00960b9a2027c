#pragma once

#include "model/AppModel.h"
#include "model/LooperScreen.h"

#include <QObject>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <set>

class QQmlEngine;
class QJSEngine;

namespace zemtrio {

// The looper as the looper screen sees it (the singleton "Looper"): the transport panel, the current loop (its
// timeline, layers and actions), the dialogs and the keyboard dock, each announced only when it changed; the
// playhead on its own, as it moves sixty times a second. Every button calls the looper, the audio engine or the
// model through here.
//
// Threads: the GUI thread, which is the model's main executor.
class LooperBridge : public QObject {
  Q_OBJECT
  QML_NAMED_ELEMENT(Looper)
  QML_SINGLETON
  Q_PROPERTY(QVariantMap panel READ panel NOTIFY panelChanged)
  Q_PROPERTY(QVariantMap loop READ loop NOTIFY loopChanged)
  Q_PROPERTY(QVariantMap dialogs READ dialogs NOTIFY dialogsChanged)
  Q_PROPERTY(QVariantMap dock READ dock NOTIFY dockChanged)
  Q_PROPERTY(double playheadShare READ playheadShare NOTIFY playheadChanged)
  Q_PROPERTY(QString playheadText READ playheadText NOTIFY playheadChanged)

public:
  explicit LooperBridge(AppModel& model, QObject* parent = nullptr);
  // Makes this the "Looper" singleton of the engine's QML; before the QML loads.
  void installIn(QQmlEngine& engine);
  static LooperBridge* create(QQmlEngine* engine, QJSEngine* scriptEngine);

  const QVariantMap& panel() const { return panel_; }
  const QVariantMap& loop() const { return loop_; }
  const QVariantMap& dialogs() const { return dialogs_; }
  const QVariantMap& dock() const { return dock_; }
  double playheadShare() const { return playheadShare_; }
  const QString& playheadText() const { return playheadText_; }

  // The transport panel.
  Q_INVOKABLE void recordTapped();
  Q_INVOKABLE void playPauseTapped();
  Q_INVOKABLE void overdubTapped();
  Q_INVOKABLE void setTempo(double bpm);
  Q_INVOKABLE void tapTempo();
  Q_INVOKABLE void setMeter(int index);
  Q_INVOKABLE void setCountIn(bool on);
  Q_INVOKABLE void setPlaybackSource(int index);

  // The loop: its chords, layers and actions.
  Q_INVOKABLE void correctChord(const QString& segmentID, const QString& name);
  Q_INVOKABLE void deleteLayer(const QString& layerID);
  Q_INVOKABLE void toggleMute(const QString& layerID);
  Q_INVOKABLE void undoOverdub();
  Q_INVOKABLE void createProgression();
  Q_INVOKABLE void undoQuantization();
  Q_INVOKABLE void exportLoop();

  // The dialogs.
  Q_INVOKABLE void openQuantization();
  Q_INVOKABLE void previewQuantization(int index);
  Q_INVOKABLE void applyQuantization();
  Q_INVOKABLE void cancelQuantizationPreview();
  Q_INVOKABLE void closeQuantization();
  Q_INVOKABLE void discardAndRecord();
  Q_INVOKABLE void keepLoop();
  Q_INVOKABLE void loopbackIsOff();
  Q_INVOKABLE void useMIDIOnly();
  Q_INVOKABLE void cancelLoopback();
  Q_INVOKABLE void askForName();
  Q_INVOKABLE void saveLoop(const QString& name);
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
  QVariantMap panelState() const;
  QVariantMap loopState() const;
  QVariantMap dialogsState() const;
  QVariantMap dockState() const;

  AppModel& model_;
  LooperScreen screen_;
  QVariantMap panel_;
  QVariantMap loop_;
  QVariantMap dialogs_;
  QVariantMap dock_;
  double playheadShare_ = 0;
  QString playheadText_;
  std::vector<ChangeSignal::Subscription> subscriptions_;
};

} // namespace zemtrio
