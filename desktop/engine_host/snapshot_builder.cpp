#include "desktop/engine_host/snapshot_builder.h"

#include "engine/model/device_model.h"
#include "page_models/about_page.h"
#include "page_models/device_rows.h"
#include "page_models/device_sort.h"
#include "page_models/diagnostics_page.h"
#include "page_models/rate_trend.h"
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
  const int macColumn = SubItemOf(DeviceColumn::Mac);
  const std::vector<const DeviceRow*> listed = ListedRows();
  snapshot.rows.reserve(listed.size());
  for (const DeviceRow* row : listed) {
    DeviceRowSnapshot shown;
    if (macColumn >= 0 && macColumn < static_cast<int>(row->cells.size()))
      shown.macText = row->cells[static_cast<size_t>(macColumn)];
    shown.image = row->image;
    shown.selected = row->selected;
    shown.cells = row->cells;
    if (row->slot >= 0 && row->slot < kRemoteSlots)
      shown.trend = RateTrendOf(SelectedTable().devices[row->slot].mac);
    snapshot.rows.push_back(std::move(shown));
  }
  snapshot.rateColumn = SubItemOf(DeviceColumn::Rate);
  const DeviceDatabase& db = Database();
  for (int i = 0; i < 5; ++i) {
    snapshot.layout.order[i] = db.columnOrder[i];
    snapshot.layout.widths[i] = static_cast<int16_t>(db.columnWidths[i] & 0xFFFF);
  }
  snapshot.layout.generation = layoutGeneration;
  snapshot.autoScanTicked = AutoScanTicked();
  if (DiagnosticsPageShown())
    snapshot.diagnostics = std::make_shared<const DiagnosticsRows>(FillDiagnosticsRows());
  return snapshot;
}

}  // namespace qs
