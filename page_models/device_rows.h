// The device list as a model: the rows a front end shows (one per listed remote device, carrying
// its slot index and its cell texts by sub-item) and the small row operations the Main page, the
// device dialogs and the database use. A GUI mirrors these rows; the CLI prints them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "page_models/device_columns.h"

namespace qs {

struct DeviceRow {
  int slot = 0;   // index of the RemoteDevice in the selected table (the row's item data)
  int image = 0;  // 1 for a High Speed device, else 0
  bool selected = false;
  std::vector<std::string> cells;  // by sub-item
};

struct DeviceListModel {
  bool built = false;  // false until SetUpDeviceList: the row operations then do nothing
  std::vector<DeviceColumn> columns;
  std::vector<DeviceRow> rows;
};

// The one process-wide device list.
DeviceListModel& DeviceList();

// Sub-item index of a column, or -1 when the list has no such column.
int SubItemOf(DeviceColumn column);

// Row of the device with this MAC (matched by its MAC text), or -1; an all-zero MAC finds none.
int FindDeviceRow(const uint8_t* mac);
void DeleteDeviceRow(const uint8_t* mac);
void DeleteAllDeviceRows();

// Lowest selected row, or -1. Selecting a row clears the others (single selection).
int FirstSelectedRow();
void SelectDeviceRow(int row);

// Copy a cell of the first selected row into `text`; return that row + 1, or 0 (text untouched)
// when the list is missing or no row is selected.
int GetSelectedMacText(std::string& text);
int GetSelectedName(std::string& text);
void SetSelectedNameCell(const std::string& name);
// Writes the password cell of the first selected row from a stored password text.
void SetSelectedPasswordCell(const std::string& stored);

}  // namespace qs
