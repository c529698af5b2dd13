/*
 * Answers the view hooks from the shared row model and the database, so row deletions reach the
 * model and a layout read returns the five stored values.
 */
#include "page_models/device_list_model_view.h"

#include "page_models/device_rows.h"
#include "store/device_database.h"

namespace qs {

void DeviceListModelView::DeleteAllRows() {
  DeleteAllDeviceRows();
}

void DeviceListModelView::DeleteRowByMac(const uint8_t* mac) {
  DeleteDeviceRow(mac);
}

void DeviceListModelView::ReadLayout(int32_t order[5], int32_t widths[5]) {
  const DeviceDatabase& db = Database();
  for (int i = 0; i < 5; ++i) {
    order[i] = db.columnOrder[i];
    widths[i] = db.columnWidths[i];
  }
}

}  // namespace qs
