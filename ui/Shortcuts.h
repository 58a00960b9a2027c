#pragma once

#include "ui/ShortcutRow.h"

#include <QString>

#include <vector>

namespace zemtrio {

class ModelBridge;

// The window's keyboard shortcuts, one table for the shortcuts themselves and the help overlay that lists them.
// Each entry has a key sequence in Qt's portable text, what it does in words, and the action it performs (none for
// lines that only explain, such as the keys that play the piano).
namespace Shortcuts {

struct Entry {
  QString sequence;
  QString keys;
  QString title;
  QString action;
};

const std::vector<Entry>& entries();
// As the views list them.
std::vector<ShortcutRow> rows();
// Performs an entry's action on the bridge; false for an unknown action.
bool perform(ModelBridge& bridge, const QString& action);

} // namespace Shortcuts

} // namespace zemtrio
