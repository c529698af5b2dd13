#include "membership/av_device_key.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "engine/av_key_sequences.h"
#include "engine/model/device_model.h"
#include "engine/receive_path.h"
#include "membership/av_network_key.h"
#include "membership/local_key.h"
#include "platform/clock.h"

namespace qs {

namespace {

constexpr MacAddress kAnyDevice = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

// Asks the local device's network information until a station it did not list before appears:
// `target` itself, or with the broadcast address any station not in `before`. The station, or
// nullopt when none appeared within kAvJoinWaitMs.
std::optional<MacAddress> WaitForStation(const MacAddress& target,
                                         const std::vector<MacAddress>& before) {
  const uint32_t start = TickCount();
  for (;;) {
    const uint32_t asked = TickCount();
    if (const auto stations = ListAvStations(kAvListIntervalMs)) {
      for (const MacAddress& station : *stations) {
        const bool listedBefore = std::find(before.begin(), before.end(), station) != before.end();
        if (target == kAnyDevice ? !listedBefore : station == target) return station;
      }
    }
    const uint32_t spent = TickCount() - start;
    if (spent >= kAvJoinWaitMs) return std::nullopt;
    const uint32_t sinceAsked = TickCount() - asked;
    if (sinceAsked < kAvListIntervalMs)
      Delay(std::min(kAvListIntervalMs - sinceAsked, kAvJoinWaitMs - spent));
  }
}

}  // namespace

bool SetAvDeviceKey(AvCredentials& credentials, const char* networkName, bool addMode) {
  const int token = SetScanningEnabled(0);
  credentials.result = false;
  const AvKey nmk = networkName != nullptr ? AvNetworkKeyOf(networkName) : MakeTemporaryNmk();

  if (ApplyAvLocalKey(nmk)) {
    const AvKey dak = DeviceAccessKeyOf(credentials.password);
    if (addMode) credentials.mac = kAnyDevice;
    const MacAddress target = credentials.mac;
    // The stations already on the new network are not the one being added.
    const std::vector<MacAddress> before =
        addMode ? ListAvStations(kAvListIntervalMs).value_or(std::vector<MacAddress>{})
                : std::vector<MacAddress>{};
    if (SendAvRemoteKey(nmk, target, dak)) {
      if (const std::optional<MacAddress> found = WaitForStation(target, before)) {
        credentials.mac = *found;
        credentials.result = true;
      }
    }
    if (networkName == nullptr && !credentials.result) {
      // A device may have taken the throw-away key without appearing in time: bring it back.
      const AvKey selected = AvNetworkKeyOf(SelectedNetworkName());
      ApplyAvLocalKey(selected);
      SendAvRemoteKey(selected, target, dak);
    }
  }

  SetScanningEnabled(token);
  return credentials.result;
}

}  // namespace qs
