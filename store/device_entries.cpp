/*
 * Gives database entries and AV entries one set of operations. A lookup asks the database first
 * and turns to the AV entries when that finds nothing. Database positions are 1-based with 0 for
 * none, so they serve directly as conditions and drop by one for indexing. Reads hand out copies,
 * so editing a returned DeviceEntryFacts changes no entry; RenameDeviceEntry, NoteListedDevice and
 * RemoveDeviceEntry change the entries themselves, in memory.
 */
#include "store/device_entries.h"

#include <cstdio>

#include "protocol/field_text.h"
#include "store/av_device_entries.h"
#include "store/device_database.h"
#include "store/store_state.h"

namespace qs {

namespace {

DeviceEntryFacts FactsOf(const DeviceEntry& entry) {
  DeviceEntryFacts facts;
  facts.mac = MacAt(entry.mac);
  facts.name = FieldText(entry.name);
  facts.password = FieldText(entry.password);
  facts.verified = entry.verified != 0;
  facts.network = FieldText(entry.network);
  facts.lastSeen = entry.lastSeen;
  return facts;
}

DeviceEntryFacts FactsOf(const AvDeviceEntry& entry) {
  return {DeviceFamily::HomePlugAv, entry.mac,     entry.name,    entry.password,
          entry.verified,           entry.network, entry.lastSeen};
}

std::string NumberedName(size_t number) {
  char name[64];
  std::snprintf(name, sizeof name, "%s %hd", "Device", static_cast<short>(number));
  return name;
}

}  // namespace

std::vector<DeviceEntryFacts> AllDeviceEntries() {
  std::vector<DeviceEntryFacts> entries;
  for (int i = 0; i < Database().count && i < kEntryCapacity; ++i)
    entries.push_back(FactsOf(Database().entries[i]));
  for (const AvDeviceEntry& entry : AvEntries()) entries.push_back(FactsOf(entry));
  return entries;
}

std::optional<DeviceEntryFacts> FindDeviceEntry(const uint8_t* mac) {
  // All zeros mark an empty database entry, so such a MAC must not be searched for.
  if (!MacIsSet(mac)) return std::nullopt;
  if (const int position = FindEntryByMac(mac)) return FactsOf(Database().entries[position - 1]);
  if (const AvDeviceEntry* entry = FindAvEntry(mac)) return FactsOf(*entry);
  return std::nullopt;
}

std::optional<DeviceEntryFacts> FindDeviceEntryByName(std::string_view name) {
  if (const int position = FindEntryByName(std::string(name).c_str()))
    return FactsOf(Database().entries[position - 1]);
  if (const AvDeviceEntry* entry = FindAvEntryByName(name)) return FactsOf(*entry);
  return std::nullopt;
}

bool DeviceNameTaken(std::string_view name) {
  return FindDeviceEntryByName(name).has_value();
}

// With "Device 1" and "Device 7" held, a firstNumber of 7 yields "Device 2".
std::string FreeDeviceName(size_t firstNumber) {
  std::string name = NumberedName(firstNumber);
  // At most 100 + 256 names are held, so a free number is found.
  for (size_t n = 1; DeviceNameTaken(name); ++n) name = NumberedName(n);
  return name;
}

RenameOutcome RenameDeviceEntry(const uint8_t* mac, const std::string& name) {
  // Cut before the check, since names differing only after character 31 would be stored alike.
  const std::string kept = name.substr(0, kDeviceNameLength);
  const int position = MacIsSet(mac) ? FindEntryByMac(mac) : 0;
  AvDeviceEntry* av = position == 0 && MacIsSet(mac) ? FindAvEntry(mac) : nullptr;
  // The device's own current name counts as taken too.
  if (kept.empty() || DeviceNameTaken(kept)) return RenameOutcome::NameTaken;
  if (position == 0 && av == nullptr) return RenameOutcome::NoEntry;
  // Past the checks above, a null av means position is at least 1, so the index is valid.
  if (av != nullptr)
    av->name = kept;
  else
    SetFieldText(Database().entries[position - 1].name, kept, kDeviceNameLength);
  return RenameOutcome::Renamed;
}

void NoteListedDevice(const uint8_t* mac, const std::string& network, int64_t now) {
  if (const int position = FindEntryByMac(mac)) {
    DeviceEntry& entry = Database().entries[position - 1];
    SetFieldText(entry.network, network);
    entry.lastSeen = now;
  } else if (AvDeviceEntry* av = FindAvEntry(mac)) {
    av->network = network;
    av->lastSeen = now;
  }
}

bool EntryRemovalKept(const uint8_t* mac) {
  // An AV device, or one without an entry, gets true whatever the count.
  return FindEntryByMac(mac) == 0 || Database().count > 1;
}

bool RemoveDeviceEntry(const uint8_t* mac) {
  if (!MacIsSet(mac)) return false;
  if (const int position = FindEntryByMac(mac)) {
    DeleteEntry(position);
    return true;
  }
  if (!DeleteAvEntry(mac)) return false;
  // The database path leaves the row to DeleteEntry; an AV entry needs the hook called here, and
  // calling an empty std::function would throw.
  if (Store().listHooks.deleteRow) Store().listHooks.deleteRow(mac);
  return true;
}

}  // namespace qs
