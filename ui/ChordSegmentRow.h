#pragma once

#include <QObject>
#include <QString>

namespace zemtrio {

// A chord along the current loop's timeline; share is its part of the loop's length.
struct ChordSegmentRow {
  Q_GADGET
  Q_PROPERTY(QString segmentID MEMBER segmentID)
  Q_PROPERTY(QString name MEMBER name)
  Q_PROPERTY(QString roman MEMBER roman)
  Q_PROPERTY(double share MEMBER share)

public:
  QString segmentID;
  QString name;
  QString roman;
  double share = 0;

  bool operator==(const ChordSegmentRow&) const = default;
};

} // namespace zemtrio
