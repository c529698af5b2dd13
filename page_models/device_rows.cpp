/*
 * Finds, selects, deletes and refreshes rows of the one device list kept in the page model. Rows
 * are looked up by MAC because their indexes change with deletion and sorting. An index of -1
 * stands for no row throughout, and the functions pass it on to each other.
 */
#include "page_models/device_rows.h"

#include "page_models/page_models.h"
#include "store/device_entries.h"

namespace qs {

DeviceListModel& DeviceList() {
  return Pages().main.list;
}

int SubItemOf(DeviceColumn column) {
  const DeviceListModel& list = DeviceList();
  for (size_t i = 0; i < list.columns.size(); ++i)
    if (list.columns[i] == column) return static_cast<int>(i);
  return -1;
}

int FindDeviceRow(const uint8_t* mac) {
  const DeviceListModel& list = DeviceList();
  if (!list.built || !MacIsSet(mac)) return -1;
  for (size_t row = 0; row < list.rows.size(); ++row)
    if (MacEqual(list.rows[row].mac.data(), mac)) return static_cast<int>(row);
  return -1;
}

void DeleteDeviceRow(const uint8_t* mac) {
  const int row = FindDeviceRow(mac);
  std::vector<DeviceRow>& rows = DeviceList().rows;
  if (row >= 0) rows.erase(rows.begin() + row);
}

void DeleteAllDeviceRows() {
  DeviceList().rows.clear();
}

int FirstSelectedRow() {
  const std::vector<DeviceRow>& rows = DeviceList().rows;
  for (size_t row = 0; row < rows.size(); ++row)
    if (rows[row].selected) return static_cast<int>(row);
  return -1;
}

void SelectDeviceRow(int row) {
  std::vector<DeviceRow>& rows = DeviceList().rows;
  // An index that matches no row, such as -1, clears the whole selection; SelectListedDevice
  // relies on this for an unlisted MAC.
  for (size_t i = 0; i < rows.size(); ++i) rows[i].selected = static_cast<int>(i) == row;
}

bool SelectListedDevice(const uint8_t* mac) {
  const int row = FindDeviceRow(mac);
  SelectDeviceRow(row);
  return row >= 0;
}

const DeviceRow* SelectedRow() {
  const int row = FirstSelectedRow();
  // The pointer leads into the row vector, so it must not be kept across an insertion, deletion or
  // sort.
  return row >= 0 ? &DeviceList().rows[static_cast<size_t>(row)] : nullptr;
}

void RefreshDeviceRow(const uint8_t* mac) {
  const int row = FindDeviceRow(mac);
  if (row < 0) return;
  // Without an entry the row keeps the vendor-based name it was given on insertion.
  if (const std::optional<DeviceEntryFacts> entry = FindDeviceEntry(mac)) {
    DeviceRow& target = DeviceList().rows[static_cast<size_t>(row)];
    target.name = entry->name;
    target.password = PasswordShownOf(entry->password);
  }
}

}  // namespace qs
