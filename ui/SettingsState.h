/*
 * Holds everything the settings form shows as one value that can be copied and compared. A choice
 * is mostly a pair, a list of labels and an int beside it, while switches are bools and readouts
 * are ready text. By default the lists are empty and the ints are 0, so an index means nothing
 * until its list is filled.
 */
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace zemtrio {

// The settings sheet's form, each choice with its options (the MIDI devices are Model.midiDevices); derived only
// while the sheet is presented.
struct SettingsState {
  // A gadget has no change signals, so a view cannot watch a single field: whoever holds the state
  // has to announce a new value as a whole. A new field needs a property here as well as its
  // member below, or QML cannot read it.
  Q_GADGET
  QML_VALUE_TYPE(settingsState)
  Q_PROPERTY(bool listenEnabled MEMBER listenEnabled)
  Q_PROPERTY(int device MEMBER device)
  Q_PROPERTY(QString connectedPorts MEMBER connectedPorts)
  Q_PROPERTY(QString status MEMBER status)
  Q_PROPERTY(QString midiOutput MEMBER midiOutput)
  Q_PROPERTY(QString messagesReceived MEMBER messagesReceived)
  Q_PROPERTY(bool showScaleDegrees MEMBER showScaleDegrees)
  Q_PROPERTY(bool strictTheory MEMBER strictTheory)
  Q_PROPERTY(bool keepWhatIPlay MEMBER keepWhatIPlay)
  Q_PROPERTY(QStringList keepLengths MEMBER keepLengths)
  Q_PROPERTY(int keepLength MEMBER keepLength)
  Q_PROPERTY(QStringList accidentals MEMBER accidentals)
  Q_PROPERTY(int accidental MEMBER accidental)
  Q_PROPERTY(QStringList tonics MEMBER tonics)
  Q_PROPERTY(int tonic MEMBER tonic)
  Q_PROPERTY(QStringList modes MEMBER modes)
  Q_PROPERTY(int mode MEMBER mode)
  Q_PROPERTY(bool keyLocked MEMBER keyLocked)
  Q_PROPERTY(bool soundEnabled MEMBER soundEnabled)
  Q_PROPERTY(bool ukulele MEMBER ukulele)
  Q_PROPERTY(QStringList ukuleleStyles MEMBER ukuleleStyles)
  Q_PROPERTY(int ukuleleStyle MEMBER ukuleleStyle)
  Q_PROPERTY(QStringList playStyles MEMBER playStyles)
  Q_PROPERTY(int playStyle MEMBER playStyle)
  Q_PROPERTY(QStringList difficulties MEMBER difficulties)
  Q_PROPERTY(int difficulty MEMBER difficulty)
  Q_PROPERTY(bool countInEnabled MEMBER countInEnabled)
  Q_PROPERTY(QString routeDescription MEMBER routeDescription)
  Q_PROPERTY(bool autoConnectAudioPorts MEMBER autoConnectAudioPorts)
  Q_PROPERTY(QString audioServer MEMBER audioServer)
  Q_PROPERTY(QStringList keyboardAudioOptions MEMBER keyboardAudioOptions)
  Q_PROPERTY(int keyboardAudio MEMBER keyboardAudio)
  Q_PROPERTY(QString recordingInput MEMBER recordingInput)
  Q_PROPERTY(double alignment MEMBER alignment)
  Q_PROPERTY(QString alignmentText MEMBER alignmentText)
  Q_PROPERTY(QString progressions MEMBER progressions)
  Q_PROPERTY(QString loops MEMBER loops)
  Q_PROPERTY(QString audioBacked MEMBER audioBacked)

public:
  bool listenEnabled = false;
  // Its options are not in this struct, so it has to be kept in step with a list held elsewhere.
  int device = 0;
  QString connectedPorts;
  QString status;
  QString midiOutput;
  QString messagesReceived;
  bool showScaleDegrees = false;
  bool strictTheory = false;
  // The one switch that starts on; the other bools start false.
  bool keepWhatIPlay = true;
  QStringList keepLengths;
  int keepLength = 0;
  QStringList accidentals;
  int accidental = 0;
  QStringList tonics;
  int tonic = 0;
  QStringList modes;
  int mode = 0;
  bool keyLocked = false;
  bool soundEnabled = false;
  bool ukulele = false;
  QStringList ukuleleStyles;
  int ukuleleStyle = 0;
  QStringList playStyles;
  int playStyle = 0;
  QStringList difficulties;
  int difficulty = 0;
  bool countInEnabled = false;
  QString routeDescription;
  bool autoConnectAudioPorts = false;
  QString audioServer;
  QStringList keyboardAudioOptions;
  int keyboardAudio = 0;
  QString recordingInput;
  // The number and its wording below are separate fields, so both have to be set together.
  double alignment = 0;
  QString alignmentText;
  QString progressions;
  QString loops;
  QString audioBacked;

  // Compares every field, the lists item by item, so a single changed label makes two states
  // differ.
  bool operator==(const SettingsState&) const = default;
};

} // namespace zemtrio
