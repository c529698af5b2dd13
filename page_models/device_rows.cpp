#include "page_models/device_rows.h"

#include "engine/model/device_model.h"
#include "page_models/av_device_rows.h"
#include "page_models/page_models.h"
#include "page_models/password_cell.h"
#include "protocol/mac_text.h"
#include "store/device_database.h"

namespace qs {

DeviceListModel& DeviceList() {
  return Pages().main.list;
}

int SubItemOf(DeviceColumn column) {
  const DeviceListModel& list = DeviceList();
  for (size_t i = 0; i < list.columns.size(); ++i)
    if (list.columns[i] == column) return static_cast<int>(i);
  return -1;
}

int FindDeviceRow(const uint8_t* mac) {
  const DeviceListModel& list = DeviceList();
  if (!list.built || !MacIsSet(mac)) return -1;
  const std::string text = MacText(mac);
  for (size_t row = 0; row < list.rows.size(); ++row) {
    const auto& cells = list.rows[row].cells;
    if (cells.size() > 1 && cells[1] == text) return static_cast<int>(row);
  }
  return -1;
}

void DeleteDeviceRow(const uint8_t* mac) {
  int row = FindDeviceRow(mac);
  std::vector<DeviceRow>& rows = DeviceList().rows;
  if (row >= 0) rows.erase(rows.begin() + row);
  row = FindAvDeviceRow(mac);
  std::vector<DeviceRow>& avRows = DeviceList().avRows;
  if (row >= 0) avRows.erase(avRows.begin() + row);
}

void DeleteAllDeviceRows() {
  DeviceList().rows.clear();
  DeviceList().avRows.clear();
}

int FirstSelectedRow() {
  const std::vector<DeviceRow>& rows = DeviceList().rows;
  for (size_t row = 0; row < rows.size(); ++row)
    if (rows[row].selected) return static_cast<int>(row);
  return -1;
}

void SelectDeviceRow(int row) {
  std::vector<DeviceRow>& rows = DeviceList().rows;
  for (size_t i = 0; i < rows.size(); ++i) rows[i].selected = static_cast<int>(i) == row;
  SelectAvDeviceRow(-1);
}

bool SelectListedDevice(const uint8_t* mac) {
  const int row = FindDeviceRow(mac);
  SelectDeviceRow(row);
  if (row >= 0) return true;
  const int avRow = FindAvDeviceRow(mac);
  SelectAvDeviceRow(avRow);
  return avRow >= 0;
}

namespace {
int GetSelectedCell(int subItem, std::string& text) {
  if (!DeviceList().built) return 0;
  int row = FirstSelectedRow();
  if (row < 0) return 0;
  const auto& cells = DeviceList().rows[row].cells;
  text = subItem < static_cast<int>(cells.size()) ? cells[subItem].substr(0, 79) : std::string();
  return row + 1;
}

void SetSelectedCell(int subItem, const std::string& text) {
  int row = FirstSelectedRow();
  if (row < 0 || subItem < 0) return;
  auto& cells = DeviceList().rows[row].cells;
  if (subItem < static_cast<int>(cells.size())) cells[subItem] = text;
}
}  // namespace

int GetSelectedMacText(std::string& text) {
  return GetSelectedCell(1, text);
}
int GetSelectedName(std::string& text) {
  return GetSelectedCell(0, text);
}

void SetSelectedNameCell(const std::string& name) {
  SetSelectedCell(0, name);
}

void SetSelectedPasswordCell(const std::string& stored) {
  SetSelectedCell(SubItemOf(DeviceColumn::Password), PasswordCellText(stored.c_str()));
}

}  // namespace qs
