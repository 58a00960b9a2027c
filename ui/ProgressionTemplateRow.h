/*
 * Carries one library progression to the views as three strings, filled by QmlValues::templates
 * and compared field by field.
 */
#pragma once

#include <QObject>
#include <QString>

namespace zemtrio {

// A progression of the library.
struct ProgressionTemplateRow {
  Q_GADGET
  Q_PROPERTY(QString templateID MEMBER templateID)
  Q_PROPERTY(QString name MEMBER name)
  Q_PROPERTY(QString roman MEMBER roman)

public:
  QString templateID;
  QString name;
  QString roman;

  bool operator==(const ProgressionTemplateRow&) const = default;
};

} // namespace zemtrio
