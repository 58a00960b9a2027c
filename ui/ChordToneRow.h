#pragma once

#include <QObject>
#include <QString>

namespace zemtrio {

// A tone of the chord read out: its note and its role in the chord.
struct ChordToneRow {
  Q_GADGET
  Q_PROPERTY(QString note MEMBER note)
  Q_PROPERTY(QString role MEMBER role)

public:
  QString note;
  QString role;

  bool operator==(const ChordToneRow&) const = default;
};

} // namespace zemtrio
