/*
 * Copies the page models' current state into one value, row by row and in list order. It reads
 * shared models, such as DeviceList() and Database(), so they must not change during the call; the
 * layout generation is the one thing the caller supplies.
 */
#include "desktop/engine_host/snapshot_builder.h"

#include "engine/model/device_model.h"
#include "page_models/about_page.h"
#include "page_models/device_cells.h"
#include "page_models/device_rows.h"
#include "page_models/diagnostics_page.h"
#include "page_models/rate_trend.h"
#include "protocol/mac_text.h"
#include "store/device_database.h"

namespace qs {

PageSnapshot TakePageSnapshot(uint64_t layoutGeneration) {
  PageSnapshot snapshot;
  snapshot.labels = MainPageTexts();
  snapshot.localRows = LocalDeviceList();
  snapshot.localSelectedRow = LocalListSelectedRow();
  const DeviceListModel& list = DeviceList();
  for (DeviceColumn column : list.columns)
    snapshot.columnHeaders.emplace_back(ColumnHeader(column));
  snapshot.rows.reserve(list.rows.size());
  for (const DeviceRow& row : list.rows) {
    DeviceRowSnapshot shown;
    shown.macText = MacText(row.mac.data());
    shown.family = row.family;
    shown.highSpeed = row.highSpeed;
    shown.selected = row.selected;
    shown.cells = RowCells(row);
    shown.rateMbps = row.rateMbps;
    shown.rxRateMbps = row.rxRateMbps;
    shown.trend = RateTrendOf(row.mac.data());
    snapshot.rows.push_back(std::move(shown));
  }
  snapshot.rateColumn = SubItemOf(DeviceColumn::Rate);
  const DeviceDatabase& db = Database();
  for (int i = 0; i < 5; ++i) {
    snapshot.layout.order[i] = db.columnOrder[i];
    // Only the low 16 bits of a stored width count, read as signed: 0xFFFE becomes -2, and 0x10064
    // becomes 100.
    snapshot.layout.widths[i] = static_cast<int16_t>(db.columnWidths[i] & 0xFFFF);
  }
  snapshot.layout.generation = layoutGeneration;
  snapshot.autoScanTicked = AutoScanTicked();
  // The pointer stays null while that page is hidden, which spares the work of gathering its rows.
  if (DiagnosticsPageShown())
    snapshot.diagnostics = std::make_shared<const DiagnosticsRows>(FillDiagnosticsRows());
  return snapshot;
}

}  // namespace qs
