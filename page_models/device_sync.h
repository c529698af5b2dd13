// Keeps the device list in line with the network behind the selected adapter: rows appear when
// their device becomes present, are updated while it stays present, and go when it is no longer
// present. Devices of every family are listed alike (engine/family_driver.h).
#pragma once

#include "engine/family_driver.h"

namespace qs {

// Inserts, updates and deletes rows so that each present device of the selected adapter's
// network has one, then sorts the list on the stored sort column. Does nothing without a list.
void SyncDeviceList();

// Appends the row of `device`: the name of its entry (whose network and last-seen time are
// renewed) or a vendor-based name "<vendor> Device N" (N: the row's number), its rates and its
// password.
void InsertDeviceRow(const NetworkDevice& device);

// Renews row `row` from `device`: its kind, its rates when they moved, and its name and password
// from its entry.
void UpdateDeviceRow(const NetworkDevice& device, int row);

}  // namespace qs
