// Keeps the device list in line with the selected device table: rows appear when their device
// becomes present, are updated while it stays present, and go when it is no longer present.
#pragma once

namespace qs {

// Brings the AV rows in line (av_device_rows.h); inserts, updates and deletes rows for the 32
// slots of the selected table, unless the selected adapter has no HomePlug 1.0 local device; then
// sorts the list on the stored sort column. Does nothing without a list.
void SyncDeviceList();

// Appends the row of slot `slot`: the name of its database entry (whose network and last-seen
// time are renewed) or a vendor-based name, its MAC text, rate, quality and password cells.
void InsertDeviceRow(int slot);

// Refreshes the image when the slot's kind changed, and the rate and quality cells when its rate
// changed, writing them from sub-item `nextSubItem` on.
void UpdateDeviceRow(int slot, int row, int nextSubItem);

}  // namespace qs
