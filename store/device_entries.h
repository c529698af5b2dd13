// What the user told the system about a device, whatever its family: one shape for a database
// entry (HomePlug 1.0) and an AV entry, found, named, renamed and deleted the same way. The two
// files keep their own layouts (device_database.h, av_device_entries.h); names are unique across
// both.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/model/device_family.h"
#include "protocol/mac_address.h"

namespace qs {

// Stored names keep at most this many characters in either file.
constexpr size_t kDeviceNameLength = 31;

struct DeviceEntryFacts {
  DeviceFamily family = DeviceFamily::HomePlug10;
  MacAddress mac{};
  std::string name;      // stored text
  std::string password;  // stored text, with the outcome prefix of a failed check
  bool verified = false;
  std::string network;
  int64_t lastSeen = 0;  // seconds since 1970-01-01 00:00 UTC; 0: never listed
};

// Every entry: the database's in their order, then the AV entries in theirs.
std::vector<DeviceEntryFacts> AllDeviceEntries();
// The entry of this device in either file, or nullopt.
std::optional<DeviceEntryFacts> FindDeviceEntry(const uint8_t* mac);
// The entry with this stored name in either file, or nullopt.
std::optional<DeviceEntryFacts> FindDeviceEntryByName(std::string_view name);
// Whether an entry of either family holds this stored name.
bool DeviceNameTaken(std::string_view name);
// "Device N" with N = `firstNumber` unless an entry of either family holds that name, else the
// lowest free N from 1.
std::string FreeDeviceName(size_t firstNumber);

enum class RenameOutcome { Renamed, NoEntry, NameTaken };
// Stores `name`, cut to kDeviceNameLength, as the name of the device's entry: NameTaken (nothing
// changed) when the cut name is empty or an entry's (checked first), NoEntry when the device has
// none. Nothing is saved.
RenameOutcome RenameDeviceEntry(const uint8_t* mac, const std::string& name);

// The device was listed on `network` at `now`: its entry, when it has one, records both.
void NoteListedDevice(const uint8_t* mac, const std::string& network, int64_t now);

// Whether removing the device's entry would last: false for the only entry of the database, as a
// database without entries is never saved.
bool EntryRemovalKept(const uint8_t* mac);
// Removes the device's entry (for a 1.0 device also its slot) and has its row deleted; false when
// it has none. Nothing is saved.
bool RemoveDeviceEntry(const uint8_t* mac);

}  // namespace qs
