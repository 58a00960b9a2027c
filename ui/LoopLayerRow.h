/*
 * Plain value row for one loop layer, compared field by field so that an unchanged row can be
 * recognised.
 */
#pragma once

#include <QObject>
#include <QString>

namespace zemtrio {

// A layer of the current loop.
struct LoopLayerRow {
  Q_GADGET
  Q_PROPERTY(QString layerID MEMBER layerID)
  Q_PROPERTY(QString name MEMBER name)
  Q_PROPERTY(QString events MEMBER events)
  Q_PROPERTY(bool hasAudio MEMBER hasAudio)
  Q_PROPERTY(bool muted MEMBER muted)
  Q_PROPERTY(bool isBase MEMBER isBase)

public:
  QString layerID;
  QString name;
  // Ready-made display text such as "12 MIDI events", not a number.
  QString events;
  bool hasAudio = false;
  bool muted = false;
  bool isBase = false;

  bool operator==(const LoopLayerRow&) const = default;
};

} // namespace zemtrio
