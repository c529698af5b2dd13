// The device list as a model: one row per listed remote device of either family, holding values,
// not texts (device_cells.h formats them for every front end), and the small row operations the
// Main page, the device dialogs and the database use. A GUI mirrors these rows; the CLI prints
// them. One row is selected at most.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/model/device_family.h"
#include "page_models/device_columns.h"
#include "page_models/password_cell.h"
#include "protocol/mac_address.h"

namespace qs {

struct DeviceRow {
  DeviceFamily family = DeviceFamily::HomePlug10;
  MacAddress mac{};
  int slot = -1;           // a 1.0 device's index in the selected table; -1 for an AV device
  bool highSpeed = false;  // a 1.0 device of the High Speed kind
  std::string name;        // stored text: its entry's name, else "<vendor> Device N"
  // As listed: a 1.0 device's rate is renewed when it moved by more than 0.02 Mbps. 0: none.
  double rateMbps = 0;    // towards the device (its one rate for a 1.0 device)
  double rxRateMbps = 0;  // from the device, where its family measures it
  PasswordShown password;
  bool selected = false;
};

struct DeviceListModel {
  bool built = false;  // false until SetUpDeviceList: the row operations then do nothing
  std::vector<DeviceColumn> columns;
  std::vector<DeviceRow> rows;  // in list order
};

// The one process-wide device list.
DeviceListModel& DeviceList();

// Sub-item index of a column, or -1 when the list has no such column.
int SubItemOf(DeviceColumn column);

// Row of the device with this MAC, or -1; an all-zero MAC finds none.
int FindDeviceRow(const uint8_t* mac);
void DeleteDeviceRow(const uint8_t* mac);
void DeleteAllDeviceRows();

// Lowest selected row, or -1. Selecting a row clears the others (single selection).
int FirstSelectedRow();
void SelectDeviceRow(int row);
// Selects the row showing this MAC; false, with nothing selected, when none does.
bool SelectListedDevice(const uint8_t* mac);
// The selected row, or nullptr.
const DeviceRow* SelectedRow();

// Writes the name and the password of the row showing `mac` from its entry, when it has both.
void RefreshDeviceRow(const uint8_t* mac);

}  // namespace qs
