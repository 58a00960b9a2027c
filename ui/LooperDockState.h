#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace zemtrio {

// The looper's keyboard dock: the instrument named over it (its keys are Looper.dockKeys).
struct LooperDockState {
  Q_GADGET
  QML_VALUE_TYPE(looperDockState)
  Q_PROPERTY(QString instrument MEMBER instrument)

public:
  QString instrument;

  bool operator==(const LooperDockState&) const = default;
};

} // namespace zemtrio
