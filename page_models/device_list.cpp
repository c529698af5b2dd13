#include "page_models/device_list.h"

#include "engine/engine_hooks.h"
#include "engine/model/device_model.h"
#include "membership/av_local_key.h"
#include "page_models/device_columns.h"
#include "page_models/device_list_view.h"
#include "page_models/device_rows.h"
#include "page_models/device_sync.h"
#include "store/device_database.h"

namespace qs {

void SetUpDeviceList() {
  DeviceListModel& list = DeviceList();
  list.built = true;
  list.columns = DeviceListColumns();
  list.rows.clear();
  InitialColumnLayout(list.columns, Database().columnOrder, Database().columnWidths);
  SyncDeviceList();
}

void ResetDeviceList() {
  DeviceTable& table = SelectedTable();
  table.presentCount = 0;
  for (RemoteDevice& slot : table.devices) {
    slot.present = 0;
    slot.stats.current = 0.0;
    slot.missesLeft = 0;
  }
  // The AV stations listed refill from the next answers too.
  if (AvNetwork* av = SelectedAvNetwork()) {
    for (AvStation& station : av->stations) {
      station.present = false;
      station.txRateMbps = 0;
      station.rxRateMbps = 0;
      station.missesLeft = 0;
    }
  }
  PurgeEmptyEntries();
  SaveDatabase();
  DeleteAllDeviceRows();
  if (DeviceListView* view = CurrentDeviceListView()) view->DeleteAllRows();
}

void ConnectDeviceList() {
  SetNoLocalDeviceHook(ResetDeviceList);
}

}  // namespace qs
