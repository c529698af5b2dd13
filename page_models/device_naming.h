// Database entries for devices seen for the first time: each gets the name "Device" and a number,
// the entry count plus one, or the lowest free number from 1 when an entry of either family holds
// that name (FreeDeviceName).
#pragma once

namespace qs {

// Appends an entry for every known slot of the selected table that has none (only while its local
// device is present). Nothing is saved. A full database takes no more entries (the user is told
// once); such devices are listed under their vendor-based name.
void NameNewDevices();

}  // namespace qs
