#include "page_models/device_naming.h"

#include "engine/model/device_model.h"
#include "page_models/page_models.h"
#include "protocol/field_text.h"
#include "store/device_database.h"
#include "store/device_entries.h"

namespace qs {

void NameNewDevices() {
  DeviceTable& table = SelectedTable();
  if (table.localPresent == 0) return;
  for (const RemoteDevice& slot : table.devices) {
    if (!MacIsSet(slot.mac) || FindEntryByMac(slot.mac) != 0) continue;
    // The user is told once that the list is full, not at every refresh while it stays full.
    if (Database().count >= kMaxStoredEntries && Pages().main.listFullTold) return;
    std::string name = FreeDeviceName(static_cast<size_t>(Database().count) + 1);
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
