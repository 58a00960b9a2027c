#pragma once

#include "AppWindow.h"

#include <QAccessible>
#include <QQuickItem>
#include <QRectF>

#include <functional>
#include <vector>

namespace zemtrio::ShownItems {

namespace Detail {

// Items hidden, or wholly transparent, are not shown, nor anything inside them.
inline void visit(QQuickItem* item, const std::function<void(QQuickItem*)>& each) {
  if (!item->isVisible() || item->opacity() == 0) return;
  each(item);
  for (QQuickItem* child : item->childItems()) visit(child, each);
}

} // namespace Detail

// Every item shown under `root` (the whole window when null) whose object name is `objectName`, once the window
// has caught up with the model.
inline std::vector<QQuickItem*> named(AppWindow& app, const QString& objectName, QQuickItem* root = nullptr) {
  std::vector<QQuickItem*> found;
  if (!app.isShown(objectName)) return found;
  Detail::visit(root != nullptr ? root : app.window().contentItem(), [&](QQuickItem* item) {
    if (item->objectName() == objectName) found.push_back(item);
  });
  return found;
}

// The item shown under `root` with that object name, or null.
inline QQuickItem* within(AppWindow& app, QQuickItem* root, const QString& objectName) {
  const std::vector<QQuickItem*> found = named(app, objectName, root);
  return found.size() == 1 ? found.front() : nullptr;
}

// Where the item lies in the window.
inline QRectF sceneRect(const QQuickItem& item) { return item.mapRectToScene({0, 0, item.width(), item.height()}); }

// What assistive technology finds under that name, walking the window's accessibility tree as a screen reader
// does (ignored items are not in it), or null.
inline QAccessibleInterface* accessible(AppWindow& app, const QString& name) {
  app.accessibleNames(); // the window catches up first
  const std::function<QAccessibleInterface*(QAccessibleInterface*)> find =
      [&](QAccessibleInterface* node) -> QAccessibleInterface* {
    if (node == nullptr || node->state().invisible) return nullptr;
    if (node->text(QAccessible::Name) == name) return node;
    for (int index = 0; index < node->childCount(); ++index)
      if (QAccessibleInterface* found = find(node->child(index))) return found;
    return nullptr;
  };
  return find(QAccessible::queryAccessibleInterface(&app.window()));
}

} // namespace zemtrio::ShownItems
