// The HomePlug AV set-key exchanges through the local device of the selected adapter: putting it on
// a network (VS_SET_KEY with its own NMK), handing a remote device an NMK under that device's DAK
// through it, and reading which stations its network lists (VS_NW_INFO). Each waits for the local
// device's confirm.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "crypto/av_keys.h"
#include "engine/model/av_stations.h"
#include "protocol/mac_address.h"

namespace qs {

// How long a confirm of the local device is waited for.
constexpr uint32_t kAvConfirmWaitMs = 1000;

// The AV network behind the selected adapter while its local device answers, else nullptr.
AvNetwork* SelectedAvNetwork();

// Gives the selected adapter's AV local device `nmk` as its network key; true when it confirmed
// with success. False at once without an AV local device.
bool ApplyAvLocalKey(const AvKey& nmk);

// Has the AV local device send `nmk` to the device at `remote` under `dak` (the broadcast address:
// whichever device that DAK belongs to); true when the local device confirmed with success. A
// device whose DAK is another does not take the key.
bool SendAvRemoteKey(const AvKey& nmk, const MacAddress& remote, const AvKey& dak);

// The stations the AV local device's network information lists (the local device itself left
// out), or nullopt when it did not answer within `timeoutMs`.
std::optional<std::vector<MacAddress>> ListAvStations(uint32_t timeoutMs);

}  // namespace qs
