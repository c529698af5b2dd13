#include "page_models/device_sync.h"

#include <cstdio>
#include <ctime>

#include "engine/model/device_model.h"
#include "page_models/av_device_rows.h"
#include "page_models/device_rows.h"
#include "page_models/device_sort.h"
#include "page_models/password_cell.h"
#include "page_models/quality_grade.h"
#include "page_models/rate_text.h"
#include "protocol/field_text.h"
#include "protocol/mac_text.h"
#include "store/device_database.h"
#include "store/vendor_prefix_list.h"

namespace qs {

void SyncDeviceList() {
  DeviceListModel& list = DeviceList();
  if (!list.built) return;
  SyncAvDeviceRows();
  if (SelectedAdapter().localPresent == 0) {
    SortDeviceRows();
    return;
  }
  DeviceTable& table = SelectedTable();
  for (int k = 0; k < kRemoteSlots; ++k) {
    RemoteDevice& slot = table.devices[k];
    int row = FindDeviceRow(slot.mac);
    if (row >= 0) {
      if (slot.present != 0) {
        // Slots move when an entry's device is removed; the row follows its device.
        list.rows[row].slot = k;
        UpdateDeviceRow(k, row, 2);
      } else {
        list.rows.erase(list.rows.begin() + row);
      }
    } else if (slot.present != 0 && !MacEqual(slot.mac, SelectedLocalMac())) {
      InsertDeviceRow(k);
    }
  }
  SortDeviceRows();
}

void InsertDeviceRow(int k) {
  DeviceListModel& list = DeviceList();
  if (!list.built || k < 0 || k >= kRemoteSlots) return;
  const int64_t now = static_cast<int64_t>(std::time(nullptr));
  RemoteDevice& slot = SelectedTable().devices[k];
  const int row = static_cast<int>(list.rows.size());
  const int position = FindEntryByMac(slot.mac);
  DeviceEntry* entry = position > 0 ? &Database().entries[position - 1] : nullptr;

  std::string name;
  if (entry != nullptr) {
    name = FieldText(entry->name);
    SetFieldText(entry->network, FieldText(SelectedTable().networkName));
    entry->lastSeen = now;
  } else {
    char text[128];
    std::snprintf(text, sizeof text, "%s %s %hd", VendorNameOf(slot.mac), "Device",
                  static_cast<short>(row + 1));
    name = text;
  }

  DeviceRow added;
  added.slot = k;
  added.image = slot.kind == kKindHighSpeed ? 1 : 0;
  added.cells.assign(list.columns.size(), std::string());
  added.cells[0] = name;
  added.cells[1] = MacText(slot.mac);
  list.rows.push_back(std::move(added));

  slot.stats.changed = 1;
  UpdateDeviceRow(k, row, 2);
  int passwordCell = SubItemOf(DeviceColumn::Password);
  list.rows[row].cells[passwordCell] =
      entry != nullptr ? PasswordCellText(FieldText(entry->password).c_str()) : kPasswordNotEntered;
}

void UpdateDeviceRow(int k, int row, int next) {
  DeviceListModel& list = DeviceList();
  if (!list.built || k < 0 || k >= kRemoteSlots || row < 0 ||
      row >= static_cast<int>(list.rows.size()))
    return;
  RemoteDevice& slot = SelectedTable().devices[k];
  DeviceRow& target = list.rows[row];
  if (slot.kindChanged != 0) {
    target.image = slot.kind == kKindHighSpeed ? 1 : 0;
    slot.kindChanged = 0;
  }
  if (slot.stats.changed == 0) return;
  if (SubItemOf(DeviceColumn::Rate) >= 0) {
    target.cells[next] = RateText(slot.stats.current);
    ++next;
  }
  if (SubItemOf(DeviceColumn::Quality) >= 0) {
    target.cells[next] = QualityGrade(slot.stats.current, slot.kind);
    ++next;
  }
}

}  // namespace qs
