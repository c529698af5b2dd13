// The device list's rows in the window: a copy of the last snapshot's rows, updated by MAC so that
// the view's selection, scroll position and an open editor stay with their device. Columns are
// the sub-items; the view's header orders them.
#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QIcon>
#include <vector>

#include "ui/engine_host/page_snapshot.h"

namespace qs {

class DeviceTableModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  explicit DeviceTableModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

  void SetTextColour(const QColor& colour) { colour_ = colour; }
  // Icons by image number (0: HomePlug 1.0, 1: High Speed); none when empty.
  void SetImages(std::vector<QIcon> images) { images_ = std::move(images); }

  // Brings the rows in line with `rows`: rows of devices that went are removed, new ones
  // inserted, changed cells updated, and the order taken over.
  void Apply(const std::vector<std::string>& headers, const std::vector<DeviceRowSnapshot>& rows);

  const DeviceRowSnapshot& Row(int row) const { return rows_[static_cast<size_t>(row)]; }
  int RowOfMac(const std::string& macText) const;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 private:
  std::vector<std::string> headers_;
  std::vector<DeviceRowSnapshot> rows_;
  QColor colour_;
  std::vector<QIcon> images_;
};

}  // namespace qs
