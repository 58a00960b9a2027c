#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace zemtrio {

// The looper's transport panel: play, record and overdub with their labels, the tempo and its range, the audio
// input and its level, the playback source, the meter and count-in, the status line and a failed capture.
struct LooperPanelState {
  Q_GADGET
  QML_VALUE_TYPE(looperPanelState)
  Q_PROPERTY(bool hasLoop MEMBER hasLoop)
  Q_PROPERTY(bool playing MEMBER playing)
  Q_PROPERTY(QString playLabel MEMBER playLabel)
  Q_PROPERTY(bool recording MEMBER recording)
  Q_PROPERTY(QString recordLabel MEMBER recordLabel)
  Q_PROPERTY(bool recordEnabled MEMBER recordEnabled)
  Q_PROPERTY(bool overdubEnabled MEMBER overdubEnabled)
  Q_PROPERTY(bool overdubbing MEMBER overdubbing)
  Q_PROPERTY(double bpm MEMBER bpm)
  Q_PROPERTY(QString bpmText MEMBER bpmText)
  Q_PROPERTY(double slowest MEMBER slowest)
  Q_PROPERTY(double fastest MEMBER fastest)
  Q_PROPERTY(bool editable MEMBER editable)
  Q_PROPERTY(bool usbAudio MEMBER usbAudio)
  Q_PROPERTY(QString routeCaption MEMBER routeCaption)
  Q_PROPERTY(QString inputDescription MEMBER inputDescription)
  Q_PROPERTY(double inputLevel MEMBER inputLevel)
  Q_PROPERTY(QString inputLevelText MEMBER inputLevelText)
  Q_PROPERTY(bool showPlaybackSource MEMBER showPlaybackSource)
  Q_PROPERTY(int playbackSource MEMBER playbackSource)
  Q_PROPERTY(QStringList meters MEMBER meters)
  Q_PROPERTY(int meter MEMBER meter)
  Q_PROPERTY(bool countIn MEMBER countIn)
  Q_PROPERTY(bool statusShown MEMBER statusShown)
  Q_PROPERTY(QString statusText MEMBER statusText)
  Q_PROPERTY(QString centreTitle MEMBER centreTitle)
  Q_PROPERTY(QString centreHint MEMBER centreHint)
  Q_PROPERTY(bool statusRecording MEMBER statusRecording)
  Q_PROPERTY(QString captureError MEMBER captureError)

public:
  bool hasLoop = false;
  bool playing = false;
  QString playLabel;
  bool recording = false;
  QString recordLabel;
  bool recordEnabled = false;
  bool overdubEnabled = false;
  bool overdubbing = false;
  double bpm = 0;
  QString bpmText;
  double slowest = 0;
  double fastest = 0;
  bool editable = false;
  bool usbAudio = false;
  QString routeCaption;
  QString inputDescription;
  double inputLevel = 0;
  QString inputLevelText;
  bool showPlaybackSource = false;
  int playbackSource = 0;
  QStringList meters;
  int meter = 0;
  bool countIn = false;
  bool statusShown = false;
  QString statusText;
  // What the centre says while the looper holds no loop: ready, or how the take under way stands.
  QString centreTitle;
  QString centreHint;
  bool statusRecording = false;
  QString captureError;

  bool operator==(const LooperPanelState&) const = default;
};

} // namespace zemtrio
