// The HomePlug AV devices scan and monitor list beside the 1.0 ones: the AV local device behind
// each open adapter, and the present stations of its network, each under the name of its AV entry.
#pragma once

#include <string>
#include <vector>

#include "engine/model/av_stations.h"
#include "store/av_device_entries.h"

namespace qs::cli {

struct AvLocalRow {
  int position;  // the open adapter it is cabled to
  const AvNetwork* network;
};

struct AvDeviceRow {
  int position;
  const AvStation* station;
  std::string name;            // stored text: the entry's name, else the vendor's "… Device N"
  const AvDeviceEntry* entry;  // nullptr while it has none (the AV entries are full)
};

// The open adapters whose AV local device is present, in adapter order.
std::vector<AvLocalRow> AvLocalRows();
// Their present stations, sorted by name (then MAC).
std::vector<AvDeviceRow> AvDeviceRows();

}  // namespace qs::cli
