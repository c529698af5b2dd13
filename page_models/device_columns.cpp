/*
 * Chooses the device list's columns and gives each its header, width and starting place. The
 * position in the returned vector is the sub-item index, so Password, always last, moves from 2 to
 * 4 when both optional columns are shown. The starting layout is computed from that same vector.
 */
#include "page_models/device_columns.h"

#include "store/branding_profile.h"

namespace qs {

std::vector<DeviceColumn> DeviceListColumns() {
  std::vector<DeviceColumn> columns = {DeviceColumn::Name, DeviceColumn::Mac};
  if (Profile().showRateColumn != 0) columns.push_back(DeviceColumn::Rate);
  if (Profile().showQualityColumn != 0) columns.push_back(DeviceColumn::Quality);
  columns.push_back(DeviceColumn::Password);
  return columns;
}

const char* ColumnHeader(DeviceColumn column) {
  switch (column) {
    case DeviceColumn::Name:
      return "Device Name";
    case DeviceColumn::Mac:
      return "MAC Address";
    case DeviceColumn::Rate:
      return "Rate (Mbps)";
    case DeviceColumn::Quality:
      return "Quality";
    case DeviceColumn::Password:
      return "Password";
  }
  return "";
}

int ColumnWidth(DeviceColumn column) {
  switch (column) {
    case DeviceColumn::Name:
      return 140;
    case DeviceColumn::Mac:
      return 120;
    case DeviceColumn::Rate:
      return 70;
    case DeviceColumn::Quality:
      return 80;
    case DeviceColumn::Password:
      return 110;
  }
  // Reached only by a value outside the enumeration.
  return -2;
}

void InitialColumnLayout(const std::vector<DeviceColumn>& columns, int32_t order[5],
                         int32_t widths[5]) {
  const int n = static_cast<int>(columns.size());
  // Inserting every column at position 1 leaves sub-item 0 first and the others in reverse.
  order[0] = 0;
  // With five columns the order becomes 0, 4, 3, 2, 1; with four it is 0, 3, 2, 1, and the next
  // loop adds 4.
  for (int i = 1; i < n; ++i) order[i] = n - i;
  for (int i = n; i < 5; ++i) order[i] = i;
  for (int i = 0; i < 5; ++i) widths[i] = i < n ? ColumnWidth(columns[i]) : -2;
}

}  // namespace qs
