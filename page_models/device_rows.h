// The device list as a model: the rows a front end shows (one per listed remote device, carrying
// its slot index and its cell texts by sub-item) and the small row operations the Main page, the
// device dialogs and the database use. A GUI mirrors these rows; the CLI prints them. The
// HomePlug AV devices have rows of their own beside them (av_device_rows.h), with the same cells;
// one row of either kind is selected at most.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/model/av_stations.h"
#include "page_models/device_columns.h"

namespace qs {

// The image of a row: the family, and for HomePlug 1.0 whether it is of the High Speed kind.
constexpr int kImageHomePlug10 = 0;
constexpr int kImageHighSpeed = 1;
constexpr int kImageAv = 2;

struct DeviceRow {
  int slot = 0;  // index of the RemoteDevice in the selected table (the row's item data); -1 for
                 // an AV device
  int image = kImageHomePlug10;
  bool selected = false;
  std::vector<std::string> cells;  // by sub-item
};

struct DeviceListModel {
  bool built = false;  // false until SetUpDeviceList: the row operations then do nothing
  std::vector<DeviceColumn> columns;
  std::vector<DeviceRow> rows;
  std::vector<DeviceRow> avRows;  // the AV devices, in the same order as `rows`
};

// The one process-wide device list.
DeviceListModel& DeviceList();

// Sub-item index of a column, or -1 when the list has no such column.
int SubItemOf(DeviceColumn column);

// Row of the device with this MAC (matched by its MAC text), or -1; an all-zero MAC finds none.
int FindDeviceRow(const uint8_t* mac);
// Deleting removes the AV row of the MAC as well; deleting all empties both kinds.
void DeleteDeviceRow(const uint8_t* mac);
void DeleteAllDeviceRows();

// Lowest selected row, or -1. Selecting a row clears the others (single selection), AV rows
// included.
int FirstSelectedRow();
void SelectDeviceRow(int row);
// Selects the row of either kind showing this MAC; false, with nothing selected, when none does.
bool SelectListedDevice(const uint8_t* mac);

// Copy a cell of the first selected row into `text`; return that row + 1, or 0 (text untouched)
// when the list is missing or no row is selected.
int GetSelectedMacText(std::string& text);
int GetSelectedName(std::string& text);
void SetSelectedNameCell(const std::string& name);
// Writes the password cell of the first selected row from a stored password text.
void SetSelectedPasswordCell(const std::string& stored);

}  // namespace qs
