#include "store/av_device_entries.h"

#include <algorithm>
#include <cstdio>

#include "engine/model/av_stations.h"
#include "store/device_database.h"
#include "store/store_state.h"

namespace qs {

namespace {

std::string NumberedName(size_t number) {
  char name[32];
  std::snprintf(name, sizeof name, "Device %zu", number);
  return name;
}

}  // namespace

std::vector<AvDeviceEntry>& AvEntries() {
  return Store().avEntries;
}

AvDeviceEntry* FindAvEntry(const uint8_t* mac) {
  for (AvDeviceEntry& entry : AvEntries())
    if (MacEqual(entry.mac.data(), mac)) return &entry;
  return nullptr;
}

AvDeviceEntry* FindAvEntryByName(std::string_view name) {
  for (AvDeviceEntry& entry : AvEntries())
    if (entry.name == name) return &entry;
  return nullptr;
}

bool DeviceNameTaken(std::string_view name) {
  return FindAvEntryByName(name) != nullptr || FindEntryByName(std::string(name).c_str()) != 0;
}

std::string FreeNameAcrossFamilies() {
  std::string name = NumberedName(static_cast<size_t>(Database().count) + AvEntries().size() + 1);
  // At most 100 + 256 names are held, so a free number is found.
  for (size_t n = 1; DeviceNameTaken(name); ++n) name = NumberedName(n);
  return name;
}

AvDeviceEntry* AppendAvEntry(const uint8_t* mac) {
  if (AvEntries().size() >= kMaxAvEntries || !MacIsSet(mac) || FindAvEntry(mac) != nullptr)
    return nullptr;
  AvDeviceEntry entry;
  entry.name = FreeNameAcrossFamilies();
  entry.mac = MacAt(mac);
  AvEntries().push_back(std::move(entry));
  return &AvEntries().back();
}

bool RenameAvEntry(const uint8_t* mac, const std::string& name) {
  AvDeviceEntry* entry = FindAvEntry(mac);
  const std::string kept = name.substr(0, kAvNameLength);
  if (entry == nullptr || kept.empty() || DeviceNameTaken(kept)) return false;
  entry->name = kept;
  return true;
}

bool DeleteAvEntry(const uint8_t* mac) {
  std::vector<AvDeviceEntry>& entries = AvEntries();
  const auto found = std::find_if(entries.begin(), entries.end(), [mac](const auto& entry) {
    return MacEqual(entry.mac.data(), mac);
  });
  if (found == entries.end()) return false;
  entries.erase(found);
  return true;
}

void NoteAvStations(int64_t now) {
  for (const AvNetwork& network : AvNetworks()) {
    if (!network.local.present) continue;
    for (const AvStation& station : network.stations) {
      AvDeviceEntry* entry = FindAvEntry(station.mac.data());
      if (entry == nullptr) entry = AppendAvEntry(station.mac.data());
      if (entry != nullptr && station.present) entry->lastSeen = now;
    }
  }
}

}  // namespace qs
