#include "page_models/device_naming.h"

#include <cstdio>

#include "engine/model/device_model.h"
#include "page_models/page_models.h"
#include "protocol/field_text.h"
#include "store/device_database.h"

namespace qs {

namespace {
std::string NumberedName(int number) {
  char name[64];
  std::snprintf(name, sizeof name, "%s %hd", "Device", static_cast<short>(number));
  return name;
}
}  // namespace

std::string FreeDeviceName() {
  std::string name = NumberedName(Database().count + 1);
  // Every number from 1 up is tried; the database holds at most 100 names, so one is free.
  for (int n = 1; FindEntryByName(name.c_str()) != 0; ++n) name = NumberedName(n);
  return name;
}

void NameNewDevices() {
  DeviceTable& table = SelectedTable();
  if (table.localPresent == 0) return;
  for (const RemoteDevice& slot : table.devices) {
    if (!MacIsSet(slot.mac) || FindEntryByMac(slot.mac) != 0) continue;
    // The user is told once that the list is full, not at every refresh while it stays full.
    if (Database().count >= kMaxStoredEntries && Pages().main.listFullTold) return;
    std::string name = FreeDeviceName();
    int position = AppendEntry(slot.mac);
    if (position == 0) {
      Pages().main.listFullTold = true;
      return;
    }
    Pages().main.listFullTold = false;
    SetFieldText(Database().entries[position - 1].name, name, 31);
  }
}

}  // namespace qs
