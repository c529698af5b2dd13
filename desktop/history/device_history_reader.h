// Engine side: where the rate history windows read a device's points. The program installs a
// reader while its history store is open; without one, every device's history is empty.
// A history that cannot be read gives no points at all, rather than an empty list.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "history/history_query.h"
#include "protocol/mac_address.h"

namespace qs {

using DevicePoints = std::optional<std::vector<HistoryPoint>>;
using DeviceHistoryReader =
    std::function<DevicePoints(const MacAddress& device, int64_t sinceMs, int64_t untilMs)>;

// Installs `reader` (nullptr removes it). Engine thread only, as the store it reads.
void SetDeviceHistoryReader(DeviceHistoryReader reader);

// The points of `device` in [sinceMs, untilMs), oldest first, from the installed reader.
DevicePoints ReadDeviceHistory(const MacAddress& device, int64_t sinceMs, int64_t untilMs);

}  // namespace qs
