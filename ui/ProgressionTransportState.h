#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace zemtrio {

// The progression's transport and its suggestions' row (the suggestions are Model.suggestions): play, the tempo
// and its range, who plays what, the solo's options and the transposition.
struct ProgressionTransportState {
  Q_GADGET
  QML_VALUE_TYPE(progressionTransportState)
  Q_PROPERTY(bool visible MEMBER visible)
  Q_PROPERTY(bool playing MEMBER playing)
  Q_PROPERTY(double bpm MEMBER bpm)
  Q_PROPERTY(QString bpmText MEMBER bpmText)
  Q_PROPERTY(double minimumBPM MEMBER minimumBPM)
  Q_PROPERTY(double maximumBPM MEMBER maximumBPM)
  Q_PROPERTY(bool chordsMode MEMBER chordsMode)
  Q_PROPERTY(bool soloMode MEMBER soloMode)
  Q_PROPERTY(int transpose MEMBER transpose)
  Q_PROPERTY(QString transposeLabel MEMBER transposeLabel)
  Q_PROPERTY(QString keyText MEMBER keyText)
  Q_PROPERTY(QStringList difficulties MEMBER difficulties)
  Q_PROPERTY(int difficulty MEMBER difficulty)
  Q_PROPERTY(QStringList soloLengths MEMBER soloLengths)
  Q_PROPERTY(int soloLength MEMBER soloLength)

public:
  bool visible = false;
  bool playing = false;
  double bpm = 0;
  QString bpmText;
  double minimumBPM = 0;
  double maximumBPM = 0;
  // The SOLO button shows chordsMode (the melody plays), the CHORDS button soloMode (the chords only), as the
  // model names them.
  bool chordsMode = false;
  bool soloMode = false;
  int transpose = 0;
  QString transposeLabel;
  QString keyText;
  QStringList difficulties;
  int difficulty = 0;
  QStringList soloLengths;
  int soloLength = 0;

  bool operator==(const ProgressionTransportState&) const = default;
};

} // namespace zemtrio
