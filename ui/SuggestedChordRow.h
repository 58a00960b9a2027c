#pragma once

#include <QObject>
#include <QString>

namespace zemtrio {

// A chord the suggestion row offers next, and whether it is the one previewed.
struct SuggestedChordRow {
  Q_GADGET
  Q_PROPERTY(QString name MEMBER name)
  Q_PROPERTY(QString roman MEMBER roman)
  Q_PROPERTY(bool previewed MEMBER previewed)

public:
  QString name;
  QString roman;
  bool previewed = false;

  bool operator==(const SuggestedChordRow&) const = default;
};

} // namespace zemtrio
