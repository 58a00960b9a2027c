#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace zemtrio {

// The instrument deck (its keys and cells are Model.pianoKeys and Model.fretCells).
struct DeckState {
  Q_GADGET
  QML_VALUE_TYPE(deckState)
  Q_PROPERTY(QString instrument MEMBER instrument)
  Q_PROPERTY(bool ukuleleReady MEMBER ukuleleReady)

public:
  QString instrument;
  bool ukuleleReady = false;

  bool operator==(const DeckState&) const = default;
};

} // namespace zemtrio
