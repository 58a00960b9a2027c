#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace zemtrio {

// The chord readout: the chord named (its tones are Model.tones), whether held keys are being listened to, and
// the learn mode with its selector.
struct ReadoutState {
  Q_GADGET
  QML_VALUE_TYPE(readoutState)
  Q_PROPERTY(bool hasChord MEMBER hasChord)
  Q_PROPERTY(QString name MEMBER name)
  Q_PROPERTY(bool listening MEMBER listening)
  Q_PROPERTY(bool listenEnabled MEMBER listenEnabled)
  Q_PROPERTY(bool hasOnScreenInput MEMBER hasOnScreenInput)
  Q_PROPERTY(QString learnMode MEMBER learnMode)
  Q_PROPERTY(bool showingChordModeSelector MEMBER showingChordModeSelector)

public:
  bool hasChord = false;
  QString name;
  bool listening = false;
  bool listenEnabled = false;
  bool hasOnScreenInput = false;
  QString learnMode;
  bool showingChordModeSelector = false;

  bool operator==(const ReadoutState&) const = default;
};

} // namespace zemtrio
