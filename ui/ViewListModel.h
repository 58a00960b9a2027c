#pragma once

#include <QAbstractListModel>
#include <QMetaObject>
#include <QtQml/qqmlregistration.h>

namespace zemtrio {

// A list a view draws, as QML's repeaters and views take it: each row a value whose properties (a Q_GADGET's) are
// its roles, named as the properties. RowListModel fills it; `count` is there for bindings.
//
// Threads: the GUI thread.
class ViewListModel : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Lists come from the bridges")
  Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
  int count() const { return rowCount(); }
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
  void countChanged();

protected:
  ViewListModel(const QMetaObject& row, QObject* parent);

  virtual int size() const = 0;
  // The row's value, a `row` gadget.
  virtual const void* rowAt(int index) const = 0;
  // The roles whose values differ between two rows.
  QList<int> changedRoles(const void* before, const void* after) const;

private:
  const QMetaObject& row_;
};

} // namespace zemtrio
