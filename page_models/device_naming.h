// Database entries for devices seen for the first time: each gets the name "Device" and a number,
// the entry count plus one, or the lowest free number from 1 when that name is taken.
#pragma once

#include <string>

namespace qs {

// The name a new entry gets now.
std::string FreeDeviceName();

// Appends an entry, named by FreeDeviceName, for every known slot of the selected table that has
// none (only while its local device is present). Nothing is saved. A full database takes no more
// entries (the user is told once); such devices are listed under their vendor-based name.
void NameNewDevices();

}  // namespace qs
