#include "page_models/device_sort.h"

#include <algorithm>
#include <string>

#include "engine/model/device_model.h"
#include "page_models/device_rows.h"
#include "page_models/page_models.h"
#include "page_models/quality_grade.h"
#include "protocol/field_text.h"
#include "protocol/mac_text.h"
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

void SortDeviceRows() {
  DeviceListModel& list = DeviceList();
  if (!list.built) return;
  const int column = Database().sortColumn;
  std::stable_sort(list.rows.begin(), list.rows.end(), [column](const auto& a, const auto& b) {
    return CompareDeviceRows(a.slot, b.slot, column) < 0;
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
