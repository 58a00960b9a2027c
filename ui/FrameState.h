#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace zemtrio {

// The window around the workspaces: the workspace and instrument shown (as toString names them), the sheet
// presented (empty for none), the alert, the exported file (empty for none), whether the Loop button shows, where
// the sound goes, and the saved loop waiting to replace an unsaved one in the looper (empty for none).
struct FrameState {
  Q_GADGET
  QML_VALUE_TYPE(frameState)
  Q_PROPERTY(QString workspace MEMBER workspace)
  Q_PROPERTY(QString instrument MEMBER instrument)
  Q_PROPERTY(QString presentedSheet MEMBER presentedSheet)
  Q_PROPERTY(bool hasError MEMBER hasError)
  Q_PROPERTY(QString errorMessage MEMBER errorMessage)
  Q_PROPERTY(QString exportPath MEMBER exportPath)
  Q_PROPERTY(bool canLoop MEMBER canLoop)
  Q_PROPERTY(QString routeDescription MEMBER routeDescription)
  Q_PROPERTY(QString audioServer MEMBER audioServer)
  Q_PROPERTY(QString keyboardName MEMBER keyboardName)
  Q_PROPERTY(bool soundIsSimulated MEMBER soundIsSimulated)
  Q_PROPERTY(QString loopAwaitingConfirmation MEMBER loopAwaitingConfirmation)
  Q_PROPERTY(QString notice MEMBER notice)

public:
  QString workspace;
  QString instrument;
  QString presentedSheet;
  bool hasError = false;
  QString errorMessage;
  QString exportPath;
  bool canLoop = false;
  QString routeDescription;
  // The audio server by name and version (empty on the simulated device), and the MIDI keyboard heard (or "No
  // MIDI keyboard"), for the status line.
  QString audioServer;
  QString keyboardName;
  bool soundIsSimulated = false;
  QString loopAwaitingConfirmation;
  // The model's short word on what an action did (empty for none).
  QString notice;

  bool operator==(const FrameState&) const = default;
};

} // namespace zemtrio
