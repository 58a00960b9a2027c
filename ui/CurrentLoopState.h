#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace zemtrio {

// The current loop's header and actions (its chords and layers are Looper.segments and Looper.layers); all empty
// without a loop.
struct CurrentLoopState {
  Q_GADGET
  QML_VALUE_TYPE(currentLoopState)
  Q_PROPERTY(QString header MEMBER header)
  Q_PROPERTY(QString durationText MEMBER durationText)
  Q_PROPERTY(bool undoOverdubEnabled MEMBER undoOverdubEnabled)
  Q_PROPERTY(bool hasChords MEMBER hasChords)
  Q_PROPERTY(bool quantizeEnabled MEMBER quantizeEnabled)
  Q_PROPERTY(bool previewing MEMBER previewing)
  Q_PROPERTY(bool canUndoQuantization MEMBER canUndoQuantization)

public:
  QString header;
  QString durationText;
  bool undoOverdubEnabled = false;
  bool hasChords = false;
  bool quantizeEnabled = false;
  bool previewing = false;
  bool canUndoQuantization = false;

  bool operator==(const CurrentLoopState&) const = default;
};

} // namespace zemtrio
