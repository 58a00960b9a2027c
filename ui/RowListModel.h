#pragma once

#include "ui/ViewListModel.h"

#include <vector>

namespace zemtrio {

// A ViewListModel of `Row`s (a Q_GADGET with operator==). Each assignment announces only what changed: the roles
// of the rows that differ, or a reset when the number of rows changes.
//
// Threads: the GUI thread.
template <typename Row> class RowListModel final : public ViewListModel {
public:
  explicit RowListModel(QObject* parent = nullptr) : ViewListModel(Row::staticMetaObject, parent) {}

  const std::vector<Row>& rows() const noexcept { return rows_; }

  void assign(std::vector<Row> rows) {
    if (rows.size() != rows_.size()) {
      beginResetModel();
      rows_ = std::move(rows);
      endResetModel();
      Q_EMIT countChanged();
      return;
    }
    for (std::size_t at = 0; at < rows.size(); ++at) {
      if (rows[at] == rows_[at]) continue;
      const QList<int> roles = changedRoles(&rows_[at], &rows[at]);
      rows_[at] = std::move(rows[at]);
      const QModelIndex changed = index(static_cast<int>(at));
      Q_EMIT dataChanged(changed, changed, roles);
    }
  }

private:
  int size() const override { return static_cast<int>(rows_.size()); }
  const void* rowAt(int index) const override { return &rows_[static_cast<std::size_t>(index)]; }

  std::vector<Row> rows_;
};

} // namespace zemtrio
