/*
 * Clears the selected table's detected devices, purges the database before saving it so that the
 * purge is stored, then empties the rows and the view, if one is set.
 */
#include "ui/model/device_list.h"

#include "engine/model/device_model.h"
#include "store/device_database.h"
#include "ui/model/device_list_view.h"
#include "ui/model/device_rows.h"

namespace qs {

void ResetDeviceList() {
  DeviceTable& table = SelectedTable();
  table.presentCount = 0;
  for (RemoteDevice& slot : table.devices) {
    slot.present = 0;
    slot.stats.current = 0.0;
    slot.missesLeft = 0;
  }
  PurgeEmptyEntries();
  SaveDatabase();
  DeleteAllDeviceRows();
  if (DeviceListView* view = CurrentDeviceListView()) view->DeleteAllRows();
}

}  // namespace qs
