/*
 * Keeps the AV rows of the device list in step with the stations of the selected AV network.
 * SyncAvDeviceRows drives the work: it drops rows whose station is gone, rewrites the remaining
 * ones and then inserts the missing ones. The MAC text in cell 1 is the key that ties a row to its
 * station and its database entry, so the lookups, the selection and the refresh all depend on that
 * cell.
 */
#include "page_models/av_device_rows.h"

#include <algorithm>
#include <cstdio>

#include "membership/av_local_key.h"
#include "membership/local_key.h"
#include "page_models/device_rows.h"
#include "page_models/password_cell.h"
#include "page_models/quality_grade.h"
#include "page_models/rate_text.h"
#include "protocol/mac_text.h"
#include "store/av_device_entries.h"
#include "store/vendor_prefix_list.h"

namespace qs {

namespace {

// The 1.0 grade scale the AV rates are mapped onto (QualityGrade's scale for a kind other than 1).
constexpr double kGradeScaleMbps = 85.0;
constexpr int kGradeKind = 2;

// Caps the rate at the AV full scale and then scales it linearly: 100 Mbps gives 100 * 85 / 200 =
// 42.5, while 480 Mbps is cut to 200 and gives 85.
double GradedRate(double txMbps) {
  return std::min(txMbps, kAvFullScaleMbps) * kGradeScaleMbps / kAvFullScaleMbps;
}

void SetCell(DeviceRow& row, DeviceColumn column, const std::string& text) {
  const int subItem = SubItemOf(column);
  // A column with no cell in this row is skipped, so callers can write a column without first
  // checking that the list has it.
  if (subItem >= 0 && subItem < static_cast<int>(row.cells.size()))
    row.cells[static_cast<size_t>(subItem)] = text;
}

void WriteRates(DeviceRow& row, const AvStation& station) {
  SetCell(row, DeviceColumn::Rate, AvRateText(station.txRateMbps, station.rxRateMbps));
  SetCell(row, DeviceColumn::Quality, AvQualityGrade(station.txRateMbps));
}

// As for a 1.0 device: an entry without a password shows an empty cell.
void WriteEntryCells(DeviceRow& row, const AvDeviceEntry& entry) {
  row.cells[0] = entry.name;
  SetCell(row, DeviceColumn::Password, PasswordCellText(entry.password.c_str()));
}

void InsertAvRow(const AvStation& station) {
  DeviceListModel& list = DeviceList();
  DeviceRow added;
  added.slot = -1;
  added.image = kImageAv;
  // Sized before any write, because SetCell drops text for a cell that does not exist and cells 0
  // and 1 are written directly.
  added.cells.assign(list.columns.size(), std::string());
  added.cells[1] = MacText(station.mac.data());
  SetCell(added, DeviceColumn::Password, kPasswordNotEntered);
  if (AvDeviceEntry* entry = FindAvEntry(station.mac.data())) {
    // Inserting a row also changes the database entry: it takes the name of the currently selected
    // network.
    entry->network = SelectedNetworkName();
    WriteEntryCells(added, *entry);
  } else {
    // Without an entry the name is made from the vendor and the next position over both families:
    // with 3 HomePlug 1.0 rows and 2 AV rows it ends in "Device 6".
    added.cells[0] = std::string(VendorNameOf(station.mac.data())) + " Device " +
                     std::to_string(list.rows.size() + list.avRows.size() + 1);
  }
  WriteRates(added, station);
  list.avRows.push_back(std::move(added));
}

}  // namespace

const AvNetwork* ListedAvNetwork() {
  return SelectedAvNetwork();
}

int FindAvDeviceRow(const uint8_t* mac) {
  const DeviceListModel& list = DeviceList();
  if (!list.built || !MacIsSet(mac)) return -1;
  const std::string text = MacText(mac);
  for (size_t row = 0; row < list.avRows.size(); ++row)
    if (list.avRows[row].cells.size() > 1 && list.avRows[row].cells[1] == text)
      return static_cast<int>(row);
  return -1;
}

void SelectAvDeviceRow(int row) {
  std::vector<DeviceRow>& rows = DeviceList().avRows;
  // With -1 no index matches, so every AV row is cleared and the 1.0 rows keep their selection. A
  // real row clears the 1.0 selection below, leaving one selected device across both families.
  for (size_t i = 0; i < rows.size(); ++i) rows[i].selected = static_cast<int>(i) == row;
  if (row < 0) return;
  for (DeviceRow& other : DeviceList().rows) other.selected = false;
}

bool SelectedAvDevice(MacAddress& mac) {
  // The first selected row decides; the result is also false when its MAC text does not parse.
  for (const DeviceRow& row : DeviceList().avRows)
    if (row.selected && row.cells.size() > 1) return ParseMacText(row.cells[1], mac.data());
  return false;
}

void RefreshAvDeviceRow(const uint8_t* mac) {
  const int row = FindAvDeviceRow(mac);
  const AvDeviceEntry* entry = FindAvEntry(mac);
  if (row >= 0 && entry != nullptr) WriteEntryCells(DeviceList().avRows[row], *entry);
}

void SyncAvDeviceRows() {
  DeviceListModel& list = DeviceList();
  if (!list.built) return;
  const AvNetwork* network = ListedAvNetwork();
  auto presentStation = [network](const DeviceRow& row) -> const AvStation* {
    // Without a listed network no row has a station, so the erase below empties the AV rows.
    if (network == nullptr || row.cells.size() < 2) return nullptr;
    for (const AvStation& station : network->stations)
      if (station.present && MacText(station.mac.data()) == row.cells[1]) return &station;
    return nullptr;
  };
  std::erase_if(list.avRows,
                [&presentStation](const DeviceRow& row) { return presentStation(row) == nullptr; });
  for (DeviceRow& row : list.avRows) {
    // The pointer is not null here, because the erase just above removed each row without a
    // present station.
    WriteRates(row, *presentStation(row));
    RefreshAvDeviceRow(presentStation(row)->mac.data());
  }
  if (network != nullptr)
    for (const AvStation& station : network->stations)
      if (station.present && FindAvDeviceRow(station.mac.data()) < 0) InsertAvRow(station);
}

std::string AvRateText(double txMbps, double rxMbps) {
  if (txMbps == 0.0 && rxMbps == 0.0) return RateText(0.0);
  // Zero is tested before rounding: a rate of 0.4 prints as "0", while exactly 0 prints as
  // unknown.
  auto whole = [](double mbps) {
    if (mbps == 0.0) return RateText(0.0);
    char text[32];
    std::snprintf(text, sizeof text, "%.0f", mbps);
    return std::string(text);
  };
  return whole(txMbps) + "/" + whole(rxMbps);
}

std::string AvQualityGrade(double txMbps) {
  return QualityGrade(GradedRate(txMbps), kGradeKind);
}

int AvQualityGradeNumber(double txMbps) {
  return QualityGradeNumber(GradedRate(txMbps), kGradeKind);
}

}  // namespace qs
