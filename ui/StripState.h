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

public:
  bool visible = false;
  bool hasProgression = false;

  bool operator==(const StripState&) const = default;
};

} // namespace zemtrio
