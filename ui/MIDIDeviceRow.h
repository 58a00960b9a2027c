#pragma once

#include <QObject>
#include <QString>

namespace zemtrio {

// A choice of the settings' MIDI device picker: "Automatic" or a device, with its ports on the server.
struct MIDIDeviceRow {
  Q_GADGET
  Q_PROPERTY(QString name MEMBER name)
  Q_PROPERTY(QString ports MEMBER ports)

public:
  QString name;
  QString ports;

  bool operator==(const MIDIDeviceRow&) const = default;
};

} // namespace zemtrio
