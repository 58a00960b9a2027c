/*
 * Serves rows of one gadget type to views through that type's meta-object: a subclass supplies the
 * size and row addresses, and property order fixes the roles that reading, naming and change
 * reports share.
 */
#include "ui/ViewListModel.h"

#include <QMetaProperty>

namespace zemtrio {

// Kept by reference, so the meta-object must outlive the model.
ViewListModel::ViewListModel(const QMetaObject& row, QObject* parent) : QAbstractListModel(parent), row_(row) {}

int ViewListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : size(); }

// Role n + Qt::UserRole is the row's property n.
QVariant ViewListModel::data(const QModelIndex& index, int role) const {
  const int property = role - Qt::UserRole;
  // Built-in roles lie below Qt::UserRole (256): Qt::DisplayRole, 0, gives -256 and so an invalid
  // QVariant.
  if (!checkIndex(index, CheckIndexOption::IndexIsValid) || property < 0 || property >= row_.propertyCount()) return {};
  return row_.property(property).readOnGadget(rowAt(index.row()));
}

QHash<int, QByteArray> ViewListModel::roleNames() const {
  QHash<int, QByteArray> names;
  for (int property = 0; property < row_.propertyCount(); ++property)
    names.insert(Qt::UserRole + property, row_.property(property).name());
  return names;
}

// Both pointers are untyped and must address gadgets of row_'s type; equal rows give an empty
// list.
QList<int> ViewListModel::changedRoles(const void* before, const void* after) const {
  QList<int> roles;
  for (int property = 0; property < row_.propertyCount(); ++property) {
    const QMetaProperty read = row_.property(property);
    if (read.readOnGadget(before) != read.readOnGadget(after)) roles.push_back(Qt::UserRole + property);
  }
  return roles;
}

} // namespace zemtrio
