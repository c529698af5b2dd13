/*
 * Finds, adds and removes remote devices in the selected adapter's table and switches the scan
 * gate. The accessors look up the selection at each call, so a reference taken before the
 * selection changes still refers to the former adapter.
 */
#include "engine/model/device_model.h"

#include <cstring>

#include "platform/user_notice.h"

namespace qs {

LocalAdapter& SelectedAdapter() {
  return Engine().adapters[Engine().selectedAdapter];
}
DeviceTable& SelectedTable() {
  return Engine().tables[Engine().selectedAdapter];
}
const uint8_t* SelectedHostMac() {
  return SelectedAdapter().mac;
}
const uint8_t* SelectedLocalMac() {
  return SelectedAdapter().localMac;
}
const uint8_t* ParamBlockKey() {
  return Engine().paramBlock + kBlockReportedKey.offset;
}

RemoteDevice* FindRemoteDevice(const uint8_t* mac) {
  // Free slots hold an all-zero MAC, so without this test the search would return one of them as a
  // device.
  if (!MacIsSet(mac)) return nullptr;
  for (RemoteDevice& slot : SelectedTable().devices)
    if (MacEqual(slot.mac, mac)) return &slot;
  return nullptr;
}

void AddOrRefreshRemoteDevice(const uint8_t* sender) {
  if (MacEqual(sender, SelectedLocalMac())) return;
  DeviceTable& table = SelectedTable();
  for (RemoteDevice& slot : table.devices) {
    if (MacEqual(slot.mac, sender)) {
      slot.missesLeft = Engine().missesTillDrop;
      slot.present = 1;
      slot.sent += 1;
      return;
    }
  }
  RemoteDevice* chosen = nullptr;
  // A free slot is looked for only after the whole table was searched, so a device stored behind a
  // gap does not get a second slot.
  for (RemoteDevice& slot : table.devices) {
    if (!MacIsSet(slot.mac)) {
      chosen = &slot;
      break;
    }
  }
  if (chosen == nullptr) {
    Notice().MessageBox(nullptr,
                        "The device table is full: 32 powerline devices are already known on "
                        "this network.\nThe newest device takes the place of the last one.",
                        "Problem Occurred", NoticeIcon::None, NoticeButtons::Ok);
    chosen = &table.devices[kRemoteSlots - 1];
  }
  std::memcpy(chosen->mac, sender, 6);
  chosen->missesLeft = Engine().missesTillDrop;
  chosen->kind = kRemoteKindPolled;
  chosen->present = 1;
  chosen->sent += 1;
}

void RemoveRemoteSlot(const uint8_t* mac) {
  if (!MacIsSet(mac)) return;
  RemoteDevice* slots = SelectedTable().devices;
  for (int i = 0; i < kRemoteSlots; ++i) {
    if (!MacEqual(slots[i].mac, mac)) continue;
    // Slot 30 moves one record and slot 31 none, leaving only the clearing. Pointers to this slot
    // or later ones then refer to other devices.
    std::memmove(&slots[i], &slots[i + 1], (kRemoteSlots - 1 - i) * sizeof(RemoteDevice));
    std::memset(&slots[kRemoteSlots - 1], 0, sizeof(RemoteDevice));
    return;
  }
}

void SetLocalDeviceMac(const uint8_t* mac) {
  std::memcpy(SelectedAdapter().localMac, mac, 6);
}

int SetScanningEnabled(int enabled) {
  // With nested pauses the outer call returns 1 and the inner 0; handing back 0 keeps the pause,
  // and handing back 1 ends it.
  int wasEnabled = Engine().scanPaused == 0 ? 1 : 0;
  Engine().scanPaused = enabled == 0 ? 1 : 0;
  return wasEnabled;
}

}  // namespace qs
