#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace zemtrio {

// The progression strip (its steps are Model.steps): shown in progression mode with a progression.
struct StripState {
  Q_GADGET
  QML_VALUE_TYPE(stripState)
  Q_PROPERTY(bool visible MEMBER visible)
  Q_PROPERTY(bool hasProgression MEMBER hasProgression)
  Q_PROPERTY(QString undoText MEMBER undoText)

public:
  bool visible = false;
  bool hasProgression = false;
  // What Undo would bring back after a template or Clear replaced the progression; empty when nothing would.
  QString undoText;

  bool operator==(const StripState&) const = default;
};

} // namespace zemtrio
