// Engine side: where the rate history windows read a device's points. The program installs a
// reader while its history store is open; without one, every device's history is empty.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "history/history_query.h"
#include "protocol/mac_address.h"

namespace qs {

using DeviceHistoryReader = std::function<std::vector<HistoryPoint>(
    const MacAddress& device, int64_t sinceMs, int64_t untilMs)>;

// Installs `reader` (nullptr removes it). Engine thread only, as the store it reads.
void SetDeviceHistoryReader(DeviceHistoryReader reader);

// The points of `device` in [sinceMs, untilMs), oldest first, from the installed reader.
std::vector<HistoryPoint> ReadDeviceHistory(const MacAddress& device, int64_t sinceMs,
                                            int64_t untilMs);

}  // namespace qs
