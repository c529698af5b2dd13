#include "page_models/device_sort.h"

#include <algorithm>
#include <string>

#include "engine/model/device_model.h"
#include "page_models/av_device_rows.h"
#include "page_models/device_rows.h"
#include "page_models/page_models.h"
#include "page_models/quality_grade.h"
#include "protocol/field_text.h"
#include "protocol/mac_text.h"
#include "store/av_device_entries.h"
#include "store/device_database.h"

namespace qs {

namespace {

const DeviceEntry* EntryOf(const RemoteDevice& device) {
  int position = FindEntryByMac(device.mac);
  return position > 0 ? &Database().entries[position - 1] : nullptr;
}

// A device without an entry sorts with an empty name and an empty password.
std::string TextKey(const RemoteDevice& device, DeviceColumn column) {
  switch (column) {
    case DeviceColumn::Name: {
      const DeviceEntry* entry = EntryOf(device);
      return entry != nullptr ? FieldText(entry->name) : std::string();
    }
    case DeviceColumn::Password: {
      const DeviceEntry* entry = EntryOf(device);
      return entry != nullptr ? FieldText(entry->password) : std::string();
    }
    case DeviceColumn::Mac:
      return MacText(device.mac);
    case DeviceColumn::Quality:
      return QualityGrade(device.stats.current, device.kind);
    case DeviceColumn::Rate:
      break;
  }
  return std::string();
}

int CompareBytes(const std::string& a, const std::string& b) {
  // std::string compares through char_traits<char>, which orders as unsigned bytes.
  int order = a.compare(b);
  return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

// What a row of either family sorts by.
struct RowKey {
  double rate = 0;
  double secondRate = 0;
  std::string text;
};

RowKey KeyOf(const DeviceRow& row, DeviceColumn column) {
  RowKey key;
  if (row.slot >= 0 && row.slot < kRemoteSlots) {
    const RemoteDevice& device = SelectedTable().devices[row.slot];
    key.rate = device.stats.current;
    if (column != DeviceColumn::Rate) key.text = TextKey(device, column);
    return key;
  }
  MacAddress mac{};
  if (row.cells.size() < 2 || !ParseMacText(row.cells[1], mac.data())) return key;
  if (const AvStation* station = FindAvStation(mac.data())) {
    key.rate = station->txRateMbps;
    key.secondRate = station->rxRateMbps;
  }
  const AvDeviceEntry* entry = FindAvEntry(mac.data());
  switch (column) {
    case DeviceColumn::Name:
      key.text = entry != nullptr ? entry->name : std::string();
      break;
    case DeviceColumn::Password:
      key.text = entry != nullptr ? entry->password : std::string();
      break;
    case DeviceColumn::Mac:
      key.text = row.cells[1];
      break;
    case DeviceColumn::Quality:
      key.text = AvQualityGrade(key.rate);
      break;
    case DeviceColumn::Rate:
      break;
  }
  return key;
}

}  // namespace

int CompareDeviceRows(int k1, int k2, int column) {
  if (k1 == k2) return 0;
  if (k1 < 0 || k2 < 0 || k1 >= kRemoteSlots || k2 >= kRemoteSlots) return 0;
  const auto& columns = DeviceList().columns;
  if (column < 0 || column >= static_cast<int>(columns.size())) return 0;
  const DeviceColumn kind = columns[column];
  const RemoteDevice& a = SelectedTable().devices[k1];
  const RemoteDevice& b = SelectedTable().devices[k2];
  const bool ascending = Database().sortAscending != 0;
  if (kind == DeviceColumn::Rate) {
    // The rate sorts low to high with the direction flag clear, high to low with it set.
    int order = a.stats.current < b.stats.current ? -1 : (a.stats.current > b.stats.current);
    return ascending ? -order : order;
  }
  int order = CompareBytes(TextKey(a, kind), TextKey(b, kind));
  return ascending ? order : -order;
}

int CompareListRows(const DeviceRow& a, const DeviceRow& b, int column) {
  if (a.slot >= 0 && b.slot >= 0) return CompareDeviceRows(a.slot, b.slot, column);
  const auto& columns = DeviceList().columns;
  if (column < 0 || column >= static_cast<int>(columns.size())) return 0;
  const DeviceColumn kind = columns[column];
  const RowKey first = KeyOf(a, kind);
  const RowKey second = KeyOf(b, kind);
  const bool ascending = Database().sortAscending != 0;
  if (kind == DeviceColumn::Rate) {
    auto rates = [](const RowKey& key) { return std::pair(key.rate, key.secondRate); };
    const int order = rates(first) < rates(second) ? -1 : (rates(second) < rates(first));
    return ascending ? -order : order;
  }
  const int order = CompareBytes(first.text, second.text);
  return ascending ? order : -order;
}

void SortDeviceRows() {
  DeviceListModel& list = DeviceList();
  if (!list.built) return;
  const int column = Database().sortColumn;
  std::stable_sort(list.rows.begin(), list.rows.end(), [column](const auto& a, const auto& b) {
    return CompareDeviceRows(a.slot, b.slot, column) < 0;
  });
  std::stable_sort(list.avRows.begin(), list.avRows.end(), [column](const auto& a, const auto& b) {
    return CompareListRows(a, b, column) < 0;
  });
}

std::vector<const DeviceRow*> ListedRows() {
  const DeviceListModel& list = DeviceList();
  std::vector<const DeviceRow*> rows;
  rows.reserve(list.rows.size() + list.avRows.size());
  const int column = Database().sortColumn;
  auto homePlug = list.rows.begin();
  auto av = list.avRows.begin();
  while (homePlug != list.rows.end() || av != list.avRows.end()) {
    const bool takeAv = homePlug == list.rows.end() ||
                        (av != list.avRows.end() && CompareListRows(*av, *homePlug, column) < 0);
    rows.push_back(takeAv ? &*av++ : &*homePlug++);
  }
  return rows;
}

void SortToggle(int column) {
  DeviceDatabase& db = Database();
  if (column == db.sortColumn) {
    db.sortAscending = db.sortAscending == 0 ? 1 : 0;
  } else {
    if (column < 0 || column >= kListColumns) return;
    int& toggle = Pages().main.sortToggles[column];
    db.sortAscending = toggle;
    toggle = toggle == 0 ? 1 : 0;
    db.sortColumn = column;
  }
  SortDeviceRows();
}

}  // namespace qs
