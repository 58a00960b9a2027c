#pragma once

#include <QObject>
#include <QString>

namespace zemtrio {

// A step of the progression strip, and whether it is the one playing.
struct ProgressionStepRow {
  Q_GADGET
  Q_PROPERTY(QString stepID MEMBER stepID)
  Q_PROPERTY(QString name MEMBER name)
  Q_PROPERTY(QString roman MEMBER roman)
  Q_PROPERTY(bool playing MEMBER playing)

public:
  QString stepID;
  QString name;
  QString roman;
  bool playing = false;

  bool operator==(const ProgressionStepRow&) const = default;
};

} // namespace zemtrio
