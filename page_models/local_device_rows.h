// The local-device list: for each family in driver order (HomePlug 1.0 first), one row per
// adapter position whose local device of that family answers, in adapter order; and the choice of
// the selected adapter by row.
#pragma once

#include <string>
#include <vector>

#include "engine/model/device_family.h"

namespace qs {

struct LocalDeviceRow {
  int position;  // adapter position the row stands for
  std::string kindText;
  std::string macText;
  DeviceFamily family = DeviceFamily::HomePlug10;

  bool operator==(const LocalDeviceRow&) const = default;
};

// The rows the adapters give now.
std::vector<LocalDeviceRow> LocalDeviceRows();
// The local-device list as last filled, and its refill from the adapters.
const std::vector<LocalDeviceRow>& LocalDeviceList();
void FillLocalDeviceList();

// The row chosen at the last SelectLocalAdapter; 0 at start.
int SelectedLocalRow();
// The row the local-device list shows selected: a fill selects the selected local row again, so
// this is that row while the list has it, else -1 (no row selected).
int LocalListSelectedRow();

// Makes the adapter of local-list row `row` (-1: no row selected, taken as 0) the selected adapter
// and sets highSpeed from the kind of its HomePlug 1.0 local device; fewer local devices leave the
// selection as it was. Then writes the connection line.
void SelectLocalAdapter(int row);

}  // namespace qs
