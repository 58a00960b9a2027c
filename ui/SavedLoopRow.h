#pragma once

#include <QObject>
#include <QString>

namespace zemtrio {

// A saved loop as its row in the saved loops reads: name, tempo, meter and layers, sound, chords.
struct SavedLoopRow {
  Q_GADGET
  Q_PROPERTY(QString loopID MEMBER loopID)
  Q_PROPERTY(QString name MEMBER name)
  Q_PROPERTY(QString details MEMBER details)
  Q_PROPERTY(bool hasAudio MEMBER hasAudio)
  Q_PROPERTY(QString chords MEMBER chords)

public:
  QString loopID;
  QString name;
  QString details;
  bool hasAudio = false;
  QString chords;

  bool operator==(const SavedLoopRow&) const = default;
};

} // namespace zemtrio
