/*
 * Shows the device rows in a Qt table and brings them up to date with the smallest changes, so
 * that selection and open editors survive a refresh. Apply removes vanished rows, updates changed
 * ones, appends new ones and finally reorders. Rows are matched by MAC text, which must be unique
 * within a snapshot.
 */
#include "ui/pages/device_table_model.h"

#include <unordered_map>

#include "ui/text/latin1_text.h"

namespace qs {

int DeviceTableModel::RowOfMac(const std::string& macText) const {
  for (size_t i = 0; i < rows_.size(); ++i)
    if (rows_[i].macText == macText) return static_cast<int>(i);
  return -1;
}

void DeviceTableModel::Apply(const std::vector<std::string>& headers,
                             const std::vector<DeviceRowSnapshot>& rows) {
  // Other headers can mean another number of columns, so the model is reset, which also drops the
  // views' selection.
  if (headers != headers_) {
    beginResetModel();
    headers_ = headers;
    rows_ = rows;
    endResetModel();
    return;
  }
  std::unordered_map<std::string, size_t> wanted;
  for (size_t i = 0; i < rows.size(); ++i) wanted.emplace(rows[i].macText, i);

  // Runs from the end so that erasing a row does not shift those still to be checked.
  for (int i = static_cast<int>(rows_.size()) - 1; i >= 0; --i) {
    if (wanted.count(rows_[static_cast<size_t>(i)].macText) != 0) continue;
    beginRemoveRows({}, i, i);
    rows_.erase(rows_.begin() + i);
    endRemoveRows();
  }
  const int columns = columnCount();
  for (size_t i = 0; i < rows_.size(); ++i) {
    // The removal above guarantees that each remaining MAC is in wanted; otherwise the lookup
    // would insert index 0 and fetch the wrong row.
    const DeviceRowSnapshot& fresh = rows[wanted[rows_[i].macText]];
    if (fresh.cells == rows_[i].cells && fresh.image == rows_[i].image) continue;
    rows_[i].cells = fresh.cells;
    rows_[i].image = fresh.image;
    const int row = static_cast<int>(i);
    emit dataChanged(index(row, 0), index(row, columns - 1));
  }
  std::unordered_map<std::string, int> have;
  for (size_t i = 0; i < rows_.size(); ++i) have.emplace(rows_[i].macText, static_cast<int>(i));
  std::vector<const DeviceRowSnapshot*> added;
  for (const DeviceRowSnapshot& row : rows)
    if (have.count(row.macText) == 0) added.push_back(&row);
  if (!added.empty()) {
    const int first = static_cast<int>(rows_.size());
    beginInsertRows({}, first, first + static_cast<int>(added.size()) - 1);
    for (const DeviceRowSnapshot* row : added) rows_.push_back(*row);
    endInsertRows();
  }
  bool sameOrder = true;
  // Both lists now hold the same MACs and have equal length, so only their order can differ.
  for (size_t i = 0; i < rows.size() && sameOrder; ++i)
    sameOrder = rows_[i].macText == rows[i].macText;
  if (sameOrder) return;

  // Reorder; persistent indexes (selection, current row, an open editor) move with their rows.
  emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
  std::unordered_map<std::string, int> oldRow;
  for (size_t i = 0; i < rows_.size(); ++i) oldRow.emplace(rows_[i].macText, static_cast<int>(i));
  // Maps old rows to new ones: going from A, B, C to C, A, B gives 1, 2, 0.
  std::vector<int> newRowOf(rows_.size());
  for (size_t i = 0; i < rows.size(); ++i)
    newRowOf[static_cast<size_t>(oldRow[rows[i].macText])] = static_cast<int>(i);
  std::vector<DeviceRowSnapshot> reordered(rows_.size());
  for (size_t i = 0; i < rows_.size(); ++i)
    reordered[static_cast<size_t>(newRowOf[i])] = std::move(rows_[i]);
  rows_ = std::move(reordered);
  // These indexes still carry the old row numbers, which is why newRowOf can translate them after
  // the rows have moved.
  const QModelIndexList before = persistentIndexList();
  QModelIndexList after;
  after.reserve(before.size());
  for (const QModelIndex& old : before)
    after.append(index(newRowOf[static_cast<size_t>(old.row())], old.column()));
  changePersistentIndexList(before, after);
  emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

int DeviceTableModel::rowCount(const QModelIndex& parent) const {
  // A valid parent is a cell, and cells of a table have no children.
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int DeviceTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(headers_.size());
}

QVariant DeviceTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const DeviceRowSnapshot& row = rows_[static_cast<size_t>(index.row())];
  const auto column = static_cast<size_t>(index.column());
  switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
      // A row may hold fewer cells than there are headers; the missing ones show as empty.
      return column < row.cells.size() ? FromLatin1(row.cells[column]) : QString();
    case Qt::ForegroundRole:
      // Without a valid colour the empty answer lets the view use its own text colour.
      return colour_.isValid() ? QVariant(colour_) : QVariant();
    case Qt::DecorationRole:
      // An image number outside the list, such as a negative one, gives no picture.
      if (column == 0 && row.image >= 0 && static_cast<size_t>(row.image) < images_.size())
        return images_[static_cast<size_t>(row.image)];
      return {};
    default:
      return {};
  }
}

QVariant DeviceTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
      section >= columnCount())
    return {};
  return FromLatin1(headers_[static_cast<size_t>(section)]);
}

Qt::ItemFlags DeviceTableModel::flags(const QModelIndex& index) const {
  Qt::ItemFlags flags = QAbstractTableModel::flags(index);
  // Only the first column can be edited; its editor starts from the displayed text, as both roles
  // share one case in data.
  if (index.isValid() && index.column() == 0) flags |= Qt::ItemIsEditable;
  return flags;
}

}  // namespace qs
