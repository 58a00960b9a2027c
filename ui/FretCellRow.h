#pragma once

#include <QObject>
#include <QString>

namespace zemtrio {

// A cell of the on-screen ukulele as FretCellFace draws it; dot names FretCellFace::Dot (empty for none).
struct FretCellRow {
  Q_GADGET
  Q_PROPERTY(int stringIndex MEMBER stringIndex)
  Q_PROPERTY(int fret MEMBER fret)
  Q_PROPERTY(QString dot MEMBER dot)
  Q_PROPERTY(QString name MEMBER name)
  Q_PROPERTY(QString degree MEMBER degree)
  Q_PROPERTY(QString accessibleName MEMBER accessibleName)
  Q_PROPERTY(QString accessibleValue MEMBER accessibleValue)

public:
  int stringIndex = 0;
  int fret = 0;
  QString dot;
  QString name;
  QString degree;
  QString accessibleName;
  QString accessibleValue;

  bool operator==(const FretCellRow&) const = default;
};

} // namespace zemtrio
