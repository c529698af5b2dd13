// The device list's rows in the window: a copy of the last snapshot's rows, updated by MAC so that
// the view's selection, scroll position and an open editor stay with their device. Columns are
// the sub-items; the view's header orders them. The rate cells may carry the rate's trend as a
// small arrow. The name cell's tooltip and accessible description name the device's family, and
// an AV device's rate cell gives its TX and RX rates in words.
#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QIcon>
#include <vector>

#include "desktop/engine_host/page_snapshot.h"

namespace qs {

class DeviceTableModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  explicit DeviceTableModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

  void SetTextColour(const QColor& colour) { colour_ = colour; }
  // Icons by image number (0: HomePlug 1.0, 1: High Speed, 2: HomePlug AV); none when empty.
  void SetImages(std::vector<QIcon> images) { images_ = std::move(images); }
  // Shows or hides the trend arrows in the rate cells.
  void SetTrendShown(bool shown);
  bool TrendShown() const { return trendShown_; }

  // Brings the rows in line with `rows`: rows of devices that went are removed, new ones
  // inserted, changed cells updated, and the order taken over. `rateColumn` is the sub-item of
  // the rate, -1 when there is none.
  void Apply(const std::vector<std::string>& headers, const std::vector<DeviceRowSnapshot>& rows,
             int rateColumn);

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
  int rateColumn_ = -1;
  bool trendShown_ = false;
  std::vector<QIcon> trendIcons_;  // by RateTrend, Up first
};

}  // namespace qs
