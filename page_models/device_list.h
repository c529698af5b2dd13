// The device list's model logic, shared by every front end: what the Main page's list shows and
// how it is named, masked, graded and sorted. Views attach through device_list_view.h.
#pragma once

namespace qs {

// Builds the columns as the profile switches them, reads the fresh list's layout into the
// database's layout fields, then synchronises the rows.
void SetUpDeviceList();

// Forgets the presence and current rates of the devices behind the selected adapter, of every
// family, purges empty database entries, saves the database and empties the device list.
void ResetDeviceList();

// Has the engine call ResetDeviceList when a restart finds no local device.
void ConnectDeviceList();

}  // namespace qs
