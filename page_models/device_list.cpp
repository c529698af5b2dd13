/*
 * Builds, empties and connects the device list. Setup fills the model and the database's layout
 * fields, reset clears devices, entries and rows, and the engine reaches the reset through a hook.
 */
#include "page_models/device_list.h"

#include "engine/engine_hooks.h"
#include "engine/family_driver.h"
#include "engine/model/device_model.h"
#include "page_models/device_columns.h"
#include "page_models/device_list_view.h"
#include "page_models/device_rows.h"
#include "page_models/device_sync.h"
#include "store/device_database.h"

namespace qs {

void SetUpDeviceList() {
  DeviceListModel& list = DeviceList();
  // Set before the sync below, which returns at once while the list is not built.
  list.built = true;
  list.columns = DeviceListColumns();
  list.rows.clear();
  InitialColumnLayout(list.columns, Database().columnOrder, Database().columnWidths);
  SyncDeviceList();
}

void ResetDeviceList() {
  ForgetPresentDevices(Engine().selectedAdapter);
  PurgeEmptyEntries();
  SaveDatabase();
  DeleteAllDeviceRows();
  // The model's rows are already gone here, so the reset also works when no view is registered.
  if (DeviceListView* view = CurrentDeviceListView()) view->DeleteAllRows();
}

void ConnectDeviceList() {
  SetNoLocalDeviceHook(ResetDeviceList);
}

}  // namespace qs
