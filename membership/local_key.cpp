/*
 * Installs and restores keys on the selected adapter's local device, choosing between the high
 * speed call and the slot-based one by the engine's highSpeed flag.
 */
#include "membership/local_key.h"

#include <cstring>

#include "crypto/key_derivation.h"
#include "engine/key_sequences.h"
#include "engine/model/device_model.h"

namespace qs {

std::string SelectedNetworkName() {
  const DeviceTable& table = SelectedTable();
  // The length is bounded because a name that fills all 24 characters may have no terminator
  // within them.
  return std::string(table.networkName, strnlen(table.networkName, 24));
}

bool ApplyLocalKey(const uint8_t key[8]) {
  if (Engine().highSpeed != 0) return InstallKeyHighSpeed(key) != 0;
  return InstallKey(Engine().selectedAdapter, SelectedHostMac(), kBroadcastMac, 1, key, 1, true,
                    false);
}

void ReapplyNetworkKey() {
  int token = SetScanningEnabled(0);
  const NetworkKey key = KeyOf(SelectedNetworkName().c_str());
  if (Engine().highSpeed != 0) {
    InstallKeyHighSpeed(key.data());
  } else {
    uint8_t ownKey[8];
    std::memcpy(ownKey, ParamBlockKey(), 8);
    // Slot 0 gets the device's own key first, then slot 1 the network key; the high speed branch
    // installs the network key alone.
    InstallKey(Engine().selectedAdapter, SelectedHostMac(), kBroadcastMac, 0, ownKey, 1, true,
               true);
    InstallKey(Engine().selectedAdapter, SelectedHostMac(), kBroadcastMac, 1, key.data(), 1, true,
               false);
  }
  SetScanningEnabled(token);
}

}  // namespace qs
