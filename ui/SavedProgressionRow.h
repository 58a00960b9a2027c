#pragma once

#include <QObject>
#include <QString>

namespace zemtrio {

// A saved progression: its name and its chords.
struct SavedProgressionRow {
  Q_GADGET
  Q_PROPERTY(QString name MEMBER name)
  Q_PROPERTY(QString steps MEMBER steps)

public:
  QString name;
  QString steps;

  bool operator==(const SavedProgressionRow&) const = default;
};

} // namespace zemtrio
