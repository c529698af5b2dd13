/*
 * Keeps the AV device entries in one vector inside the store state and searches it linearly by MAC
 * or name. NoteAvStations feeds it from the current networks, calling AppendAvEntry for stations
 * that have no entry yet. The pointers handed out go into the vector, so an append or a delete can
 * invalidate them.
 */
#include "store/av_device_entries.h"

#include <algorithm>

#include "engine/model/av_stations.h"
#include "store/device_database.h"
#include "store/device_entries.h"
#include "store/store_state.h"

namespace qs {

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

AvDeviceEntry* AppendAvEntry(const uint8_t* mac) {
  if (AvEntries().size() >= kMaxAvEntries || !MacIsSet(mac) || FindAvEntry(mac) != nullptr)
    return nullptr;
  AvDeviceEntry entry;
  // Both families count toward the number asked for: 3 database entries and 2 AV entries give 6.
  entry.name = FreeDeviceName(static_cast<size_t>(Database().count) + AvEntries().size() + 1);
  entry.mac = MacAt(mac);
  AvEntries().push_back(std::move(entry));
  return &AvEntries().back();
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
      // Absent stations get an entry too, with lastSeen still 0. The result is null when the list
      // is full or the MAC is not set.
      if (entry == nullptr) entry = AppendAvEntry(station.mac.data());
      if (entry != nullptr && station.present) entry->lastSeen = now;
    }
  }
}

}  // namespace qs
