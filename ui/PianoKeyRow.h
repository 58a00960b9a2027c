#pragma once

#include <QObject>
#include <QString>

namespace zemtrio {

// A key of the on-screen piano as PianoKeyFace draws it; its left edge and span in white-key widths.
struct PianoKeyRow {
  Q_GADGET
  Q_PROPERTY(int midi MEMBER midi)
  Q_PROPERTY(bool black MEMBER black)
  Q_PROPERTY(double leftEdge MEMBER leftEdge)
  Q_PROPERTY(double span MEMBER span)
  Q_PROPERTY(bool pressed MEMBER pressed)
  Q_PROPERTY(bool chordTone MEMBER chordTone)
  Q_PROPERTY(QString name MEMBER name)
  Q_PROPERTY(QString degree MEMBER degree)
  Q_PROPERTY(QString accessibleName MEMBER accessibleName)
  Q_PROPERTY(QString accessibleValue MEMBER accessibleValue)

public:
  int midi = 0;
  bool black = false;
  double leftEdge = 0;
  double span = 0;
  bool pressed = false;
  bool chordTone = false;
  QString name;
  QString degree;
  QString accessibleName;
  QString accessibleValue;

  bool operator==(const PianoKeyRow&) const = default;
};

} // namespace zemtrio
