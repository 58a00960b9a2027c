#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace zemtrio {

// The looper screen's dialogs: which is open, the quantize strengths, the loop name typed and the loop-back
// warning's words.
struct LooperDialogsState {
  Q_GADGET
  QML_VALUE_TYPE(looperDialogsState)
  Q_PROPERTY(bool quantization MEMBER quantization)
  Q_PROPERTY(QStringList strengths MEMBER strengths)
  Q_PROPERTY(bool saveName MEMBER saveName)
  Q_PROPERTY(QString loopName MEMBER loopName)
  Q_PROPERTY(bool newLoop MEMBER newLoop)
  Q_PROPERTY(bool loopback MEMBER loopback)
  Q_PROPERTY(QString loopbackTitle MEMBER loopbackTitle)
  Q_PROPERTY(QString loopbackMessage MEMBER loopbackMessage)

public:
  bool quantization = false;
  QStringList strengths;
  bool saveName = false;
  QString loopName;
  bool newLoop = false;
  bool loopback = false;
  QString loopbackTitle;
  QString loopbackMessage;

  bool operator==(const LooperDialogsState&) const = default;
};

} // namespace zemtrio
