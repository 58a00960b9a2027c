#pragma once

#include <QObject>
#include <QString>

namespace zemtrio {

// A line of the keyboard shortcuts (see Shortcuts::Entry).
struct ShortcutRow {
  Q_GADGET
  Q_PROPERTY(QString keySequence MEMBER keySequence)
  Q_PROPERTY(QString keys MEMBER keys)
  Q_PROPERTY(QString title MEMBER title)
  Q_PROPERTY(QString action MEMBER action)

public:
  QString keySequence;
  QString keys;
  QString title;
  QString action;

  bool operator==(const ShortcutRow&) const = default;
};

} // namespace zemtrio
