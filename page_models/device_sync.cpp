/*
 * Matches the rows to the devices present behind the selected adapter. A sync first drops rows
 * whose device has gone, then updates or inserts one row per device, and sorts last. Insertion
 * ends in the update function, so new and old rows take their slot, kind and rates by the same
 * path.
 */
#include "page_models/device_sync.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "engine/model/device_model.h"
#include "page_models/device_rows.h"
#include "page_models/device_sort.h"
#include "protocol/field_text.h"
#include "store/device_entries.h"
#include "store/vendor_prefix_list.h"

namespace qs {

void SyncDeviceList() {
  DeviceListModel& list = DeviceList();
  if (!list.built) return;
  const std::vector<NetworkDevice> devices = PresentDevices(Engine().selectedAdapter);
  std::erase_if(list.rows, [&devices](const DeviceRow& row) {
    return std::none_of(devices.begin(), devices.end(),
                        [&row](const NetworkDevice& device) { return device.mac == row.mac; });
  });
  for (const NetworkDevice& device : devices) {
    // Looked up afresh for each device, so a MAC that occurs twice updates its row instead of
    // adding another.
    const int row = FindDeviceRow(device.mac.data());
    if (row >= 0)
      UpdateDeviceRow(device, row);
    else
      InsertDeviceRow(device);
  }
  // Sorting moves rows, so it waits until no row index from the loop is in use.
  SortDeviceRows();
}

void InsertDeviceRow(const NetworkDevice& device) {
  DeviceListModel& list = DeviceList();
  if (!list.built) return;
  DeviceRow added;
  added.family = device.family;
  added.mac = device.mac;
  if (const std::optional<DeviceEntryFacts> entry = FindDeviceEntry(device.mac.data())) {
    NoteListedDevice(device.mac.data(), FieldText(SelectedTable().networkName),
                     static_cast<int64_t>(std::time(nullptr)));
    added.name = entry->name;
    added.password = PasswordShownOf(entry->password);
  } else {
    char text[128];
    // The row is not yet appended, hence the plus one: with three rows listed the new one is
    // "Device 4".
    std::snprintf(text, sizeof text, "%s %s %hd", VendorNameOf(device.mac.data()), "Device",
                  static_cast<short>(list.rows.size() + 1));
    added.name = text;
  }
  // Must precede UpdateDeviceRow, which rejects an index beyond the rows and finds the row again
  // by MAC.
  list.rows.push_back(std::move(added));
  DriverOf(device.family).NoteListed(Engine().selectedAdapter, device, true);
  NetworkDevice shown = device;
  // Forces the rates to be copied; otherwise a new row would stay at 0 until they next moved.
  shown.rateMoved = true;
  UpdateDeviceRow(shown, static_cast<int>(list.rows.size()) - 1);
}

void UpdateDeviceRow(const NetworkDevice& device, int row) {
  DeviceListModel& list = DeviceList();
  if (!list.built || row < 0 || row >= static_cast<int>(list.rows.size())) return;
  DriverOf(device.family).NoteListed(Engine().selectedAdapter, device, false);
  DeviceRow& target = list.rows[static_cast<size_t>(row)];
  // Slots move when an entry's device is removed; the row follows its device.
  target.slot = device.slot;
  target.highSpeed = device.highSpeed;
  if (device.rateMoved) {
    target.rateMbps = device.txRateMbps;
    target.rxRateMbps = device.rxRateMbps;
  }
  RefreshDeviceRow(device.mac.data());
}

}  // namespace qs
