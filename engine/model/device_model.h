// Operations on the device model: the remote-device table of the selected adapter,
// the scanning gate and the accessors the request builders use.
#pragma once

#include <cstdint>

#include "engine/model/records.h"

namespace qs {

// The slot of the selected table holding this MAC (present or not), or nullptr. An all-zero MAC
// finds nothing.
RemoteDevice* FindRemoteDevice(const uint8_t* mac);

// Called for every poll reply: refreshes the sender's slot or allocates one.
void AddOrRefreshRemoteDevice(const uint8_t* sender);

// Takes the slot holding this MAC out of the selected table: the slots behind it move up and the
// last becomes empty. An all-zero MAC or one without a slot changes nothing.
void RemoveRemoteSlot(const uint8_t* mac);

// Stores the MAC as the selected adapter's local-device MAC.
void SetLocalDeviceMac(const uint8_t* mac);

// The scanning gate: 0 pauses, anything else enables. Returns 1 when scanning was enabled before
// the call, else 0; passing that token back restores the earlier state, so pauses nest.
int SetScanningEnabled(int enabled);

LocalAdapter& SelectedAdapter();
DeviceTable& SelectedTable();
const uint8_t* SelectedHostMac();
const uint8_t* SelectedLocalMac();
// Bytes 6 to 13 of the parameter-block mirror: the key the local device reported.
const uint8_t* ParamBlockKey();

}  // namespace qs
