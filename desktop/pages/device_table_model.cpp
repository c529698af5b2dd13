/*
 * Keeps the device list's rows and answers the view's questions about them. Apply is the way rows
 * get in: it resets the model when the columns change, and otherwise removes, updates, appends and
 * finally reorders rows, announcing each step so that the view can follow. The steps match rows by
 * MAC text and build on one another, so their order matters. data then derives texts, icons and
 * descriptions from the stored rows, with the trend arrows that SetTrendShown prepares.
 */
#include "desktop/pages/device_table_model.h"

#include <QPainter>
#include <QPixmap>
#include <unordered_map>

#include "desktop/pages/family_icon.h"
#include "desktop/text/latin1_text.h"

namespace qs {

namespace {

// A small arrow: up (green), down (red) or level (grey).
QIcon TrendIcon(RateTrend trend) {
  constexpr int kSide = 12;
  QPixmap pixmap(kSide, kSide);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  QPolygonF arrow;
  // Points lie in the 12 by 12 pixel square with y growing downwards, so the Up arrow has its tip
  // at y = 1 and its base at y = 10. The level arrow points to the right.
  switch (trend) {
    case RateTrend::Up:
      painter.setBrush(QColor(0, 128, 0));
      arrow << QPointF(6, 1) << QPointF(11, 10) << QPointF(1, 10);
      break;
    case RateTrend::Down:
      painter.setBrush(QColor(192, 0, 0));
      arrow << QPointF(1, 2) << QPointF(11, 2) << QPointF(6, 11);
      break;
    default:
      painter.setBrush(QColor(96, 96, 96));
      arrow << QPointF(2, 1) << QPointF(11, 6) << QPointF(2, 11);
      break;
  }
  painter.drawPolygon(arrow);
  return QIcon(pixmap);
}

}  // namespace

void DeviceTableModel::SetTrendShown(bool shown) {
  if (shown == trendShown_) return;
  trendShown_ = shown;
  // Drawn on first use and then kept. The order must follow RateTrend from Up on, because data
  // picks an icon by the trend's value less one.
  if (trendIcons_.empty())
    trendIcons_ = {TrendIcon(RateTrend::Up), TrendIcon(RateTrend::Down),
                   TrendIcon(RateTrend::Steady)};
  // Just the decoration of the rate column is announced, as the texts stay the same.
  if (rateColumn_ >= 0 && !rows_.empty())
    emit dataChanged(index(0, rateColumn_), index(rowCount() - 1, rateColumn_),
                     {Qt::DecorationRole});
}

int DeviceTableModel::RowOfMac(const std::string& macText) const {
  for (size_t i = 0; i < rows_.size(); ++i)
    if (rows_[i].macText == macText) return static_cast<int>(i);
  // No row has this MAC.
  return -1;
}

void DeviceTableModel::Apply(const std::vector<std::string>& headers,
                             const std::vector<DeviceRowSnapshot>& rows, int rateColumn) {
  // Other columns make the old cells meaningless, so the whole model is reset, which costs the
  // view its selection and any open editor. With the same columns the steps below keep them.
  if (headers != headers_ || rateColumn != rateColumn_) {
    rateColumn_ = rateColumn;
    beginResetModel();
    headers_ = headers;
    rows_ = rows;
    endResetModel();
    return;
  }
  // Maps a MAC to its place in the new rows. The matching relies on a MAC occurring once in
  // `rows`.
  std::unordered_map<std::string, size_t> wanted;
  for (size_t i = 0; i < rows.size(); ++i) wanted.emplace(rows[i].macText, i);

  // Goes from the last row to the first, so that erasing a row does not shift those still to be
  // looked at.
  for (int i = static_cast<int>(rows_.size()) - 1; i >= 0; --i) {
    if (wanted.count(rows_[static_cast<size_t>(i)].macText) != 0) continue;
    beginRemoveRows({}, i, i);
    rows_.erase(rows_.begin() + i);
    endRemoveRows();
  }
  const int columns = columnCount();
  for (size_t i = 0; i < rows_.size(); ++i) {
    // The lookup finds an entry, because rows without one have just been removed.
    const DeviceRowSnapshot& fresh = rows[wanted[rows_[i].macText]];
    // Unchanged rows are not announced, which spares the view needless repainting.
    if (fresh == rows_[i]) continue;
    rows_[i] = fresh;
    const int row = static_cast<int>(i);
    emit dataChanged(index(row, 0), index(row, columns - 1));
  }
  std::unordered_map<std::string, int> have;
  for (size_t i = 0; i < rows_.size(); ++i) have.emplace(rows_[i].macText, static_cast<int>(i));
  std::vector<const DeviceRowSnapshot*> added;
  for (const DeviceRowSnapshot& row : rows)
    if (have.count(row.macText) == 0) added.push_back(&row);
  // New devices go to the end in one block, whatever their place in `rows`; the reordering below
  // moves them. With 3 rows kept and 2 added, rows 3 to 4 are announced.
  if (!added.empty()) {
    const int first = static_cast<int>(rows_.size());
    beginInsertRows({}, first, first + static_cast<int>(added.size()) - 1);
    for (const DeviceRowSnapshot* row : added) rows_.push_back(*row);
    endInsertRows();
  }
  bool sameOrder = true;
  for (size_t i = 0; i < rows.size() && sameOrder; ++i)
    sameOrder = rows_[i].macText == rows[i].macText;
  if (sameOrder) return;

  // Reorder; persistent indexes (selection, current row, an open editor) move with their rows.
  emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
  // newRowOf gives the new row for an old one. From A, B, C to C, A, B it is {1, 2, 0}: A moves to
  // row 1, B to row 2 and C to row 0. It is worked out before the rows are moved, while their MAC
  // texts can still be read.
  std::unordered_map<std::string, int> oldRow;
  for (size_t i = 0; i < rows_.size(); ++i) oldRow.emplace(rows_[i].macText, static_cast<int>(i));
  std::vector<int> newRowOf(rows_.size());
  for (size_t i = 0; i < rows.size(); ++i)
    newRowOf[static_cast<size_t>(oldRow[rows[i].macText])] = static_cast<int>(i);
  std::vector<DeviceRowSnapshot> reordered(rows_.size());
  for (size_t i = 0; i < rows_.size(); ++i)
    reordered[static_cast<size_t>(newRowOf[i])] = std::move(rows_[i]);
  rows_ = std::move(reordered);
  // Taken after layoutAboutToBeChanged, when the view may have stored further persistent indexes,
  // and replaced before layoutChanged, when it reads them again.
  const QModelIndexList before = persistentIndexList();
  QModelIndexList after;
  after.reserve(before.size());
  for (const QModelIndex& old : before)
    after.append(index(newRowOf[static_cast<size_t>(old.row())], old.column()));
  changePersistentIndexList(before, after);
  emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

int DeviceTableModel::rowCount(const QModelIndex& parent) const {
  // A table has no child rows, so a valid parent gives 0.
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
      // A row may have fewer cells than there are headers; the missing ones read as empty. The
      // editor starts with the same text as the cell shows.
      return column < row.cells.size() ? FromLatin1(row.cells[column]) : QString();
    case Qt::ForegroundRole:
      // Without a valid colour the view falls back on its own text colour.
      return colour_.isValid() ? QVariant(colour_) : QVariant();
    case Qt::DecorationRole:
      if (const auto image = static_cast<size_t>(FamilyImage(row.family, row.highSpeed));
          column == 0 && image < images_.size())
        return images_[image];
      // None has no arrow and must be kept out here, since the subtraction below would wrap round
      // for a value of 0. A rateColumn_ of -1 matches no column.
      if (trendShown_ && index.column() == rateColumn_ && row.trend != RateTrend::None) {
        return trendIcons_[static_cast<size_t>(row.trend) - 1];
      }
      return {};
    // The family, which the icon shows, in words; an AV device's rate cell, "TX/RX", too.
    case Qt::ToolTipRole:
    case Qt::AccessibleDescriptionRole:
      if (column == 0) return FamilyDescription(row.family, row.highSpeed);
      // One known direction is enough for the description; with both rates at 0 there is none.
      if (row.family == DeviceFamily::HomePlugAv && index.column() == rateColumn_ &&
          (row.rateMbps != 0.0 || row.rxRateMbps != 0.0))
        return AvRateDescription(row.rateMbps, row.rxRateMbps);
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
  // Only the name can be edited. The model stores no edit itself: the row changes when Apply
  // brings the new name.
  if (index.isValid() && index.column() == 0) flags |= Qt::ItemIsEditable;
  return flags;
}

}  // namespace qs
