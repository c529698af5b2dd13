#include "engine/model/device_model.h"

#include <cstring>

#include "adapter/adapter_link.h"
#include "platform/user_notice.h"

namespace qs {

namespace {
EngineState MakeInitialState() {
  EngineState state{};
  state.missesTillDrop = 3;
  return state;
}
EngineState g_engine = MakeInitialState();

// The adapter layer fills in the host-adapter part of the engine's adapter records.
class EngineAdapterTable final : public HostAdapterTable {
 public:
  EngineAdapterTable() { BindHostAdapterTable(this); }
  int32_t& Count() override { return g_engine.adapterCount; }
  HostAdapter& At(int position) override { return g_engine.adapters[position]; }
};
EngineAdapterTable g_adapterTable;
}  // namespace

EngineState& Engine() {
  return g_engine;
}

void ResetEngineState() {
  g_engine = MakeInitialState();
}

LocalAdapter& SelectedAdapter() {
  return g_engine.adapters[g_engine.selectedAdapter];
}
DeviceTable& SelectedTable() {
  return g_engine.tables[g_engine.selectedAdapter];
}
const uint8_t* SelectedHostMac() {
  return SelectedAdapter().mac;
}
const uint8_t* SelectedLocalMac() {
  return SelectedAdapter().localMac;
}
const uint8_t* ParamBlockKey() {
  return g_engine.paramBlock + kBlockReportedKey.offset;
}

RemoteDevice* FindRemoteDevice(const uint8_t* mac) {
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
      slot.missesLeft = g_engine.missesTillDrop;
      slot.present = 1;
      slot.sent += 1;
      return;
    }
  }
  RemoteDevice* chosen = nullptr;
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
  chosen->missesLeft = g_engine.missesTillDrop;
  chosen->kind = kRemoteKindPolled;
  chosen->present = 1;
  chosen->sent += 1;
}

void RemoveRemoteSlot(const uint8_t* mac) {
  if (!MacIsSet(mac)) return;
  RemoteDevice* slots = SelectedTable().devices;
  for (int i = 0; i < kRemoteSlots; ++i) {
    if (!MacEqual(slots[i].mac, mac)) continue;
    std::memmove(&slots[i], &slots[i + 1], (kRemoteSlots - 1 - i) * sizeof(RemoteDevice));
    std::memset(&slots[kRemoteSlots - 1], 0, sizeof(RemoteDevice));
    return;
  }
}

void SetLocalDeviceMac(const uint8_t* mac) {
  std::memcpy(SelectedAdapter().localMac, mac, 6);
}

int SetScanningEnabled(int enabled) {
  int wasEnabled = g_engine.scanPaused == 0 ? 1 : 0;
  g_engine.scanPaused = enabled == 0 ? 1 : 0;
  return wasEnabled;
}

}  // namespace qs
