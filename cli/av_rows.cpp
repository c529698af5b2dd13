/*
 * Walks the open adapters by index and flattens their networks' present stations into rows that
 * point into those networks, so a row is valid only while its network stays in place.
 */
#include "cli/av_rows.h"

#include <algorithm>
#include <tuple>

#include "engine/model/records.h"
#include "store/vendor_prefix_list.h"

namespace qs::cli {

std::vector<AvLocalRow> AvLocalRows() {
  std::vector<AvLocalRow> rows;
  for (int i = 0; i < Engine().adapterCount; ++i) {
    const AvNetwork* network = AvNetworkOf(i);
    if (network != nullptr && network->local.present) rows.push_back({i, network});
  }
  return rows;
}

std::vector<AvDeviceRow> AvDeviceRows() {
  std::vector<AvDeviceRow> rows;
  for (const AvLocalRow& local : AvLocalRows()) {
    for (const AvStation& station : local.network->stations) {
      if (!station.present) continue;
      const AvDeviceEntry* entry = FindAvEntry(station.mac.data());
      // The number counts rows gathered before the sort, named ones included: after two rows, a
      // third without an entry ends in "Device 3".
      std::string name = entry != nullptr ? entry->name
                                          : std::string(VendorNameOf(station.mac.data())) +
                                                " Device " + std::to_string(rows.size() + 1);
      rows.push_back({local.position, &station, std::move(name), entry});
    }
  }
  std::stable_sort(rows.begin(), rows.end(), [](const AvDeviceRow& a, const AvDeviceRow& b) {
    return std::tie(a.name, a.station->mac) < std::tie(b.name, b.station->mac);
  });
  return rows;
}

}  // namespace qs::cli
