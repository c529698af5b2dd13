#include "page_models/device_sort.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "page_models/device_cells.h"
#include "page_models/page_models.h"
#include "store/device_database.h"
#include "store/device_entries.h"

namespace qs {

namespace {

// What a row sorts by on a text column: a device without an entry sorts with an empty name and an
// empty password.
std::string TextKey(const DeviceRow& row, DeviceColumn column) {
  switch (column) {
    case DeviceColumn::Name:
    case DeviceColumn::Password: {
      const std::optional<DeviceEntryFacts> entry = FindDeviceEntry(row.mac.data());
      if (!entry) return std::string();
      return column == DeviceColumn::Name ? entry->name : entry->password;
    }
    case DeviceColumn::Mac:
    case DeviceColumn::Quality:
      return CellText(row, column);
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

}  // namespace

int CompareDeviceRows(const DeviceRow& a, const DeviceRow& b, int column) {
  const auto& columns = DeviceList().columns;
  if (column < 0 || column >= static_cast<int>(columns.size())) return 0;
  const DeviceColumn kind = columns[static_cast<size_t>(column)];
  const bool ascending = Database().sortAscending != 0;
  if (kind == DeviceColumn::Rate) {
    // The rate sorts low to high with the direction flag clear, high to low with it set.
    const auto rates = [](const DeviceRow& row) { return std::pair(row.rateMbps, row.rxRateMbps); };
    const int order = rates(a) < rates(b) ? -1 : (rates(b) < rates(a));
    return ascending ? -order : order;
  }
  const int order = CompareBytes(TextKey(a, kind), TextKey(b, kind));
  return ascending ? order : -order;
}

void SortDeviceRows() {
  DeviceListModel& list = DeviceList();
  if (!list.built) return;
  const int column = Database().sortColumn;
  std::stable_sort(list.rows.begin(), list.rows.end(), [column](const auto& a, const auto& b) {
    return CompareDeviceRows(a, b, column) < 0;
  });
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
