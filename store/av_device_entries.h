// What the user told the system about HomePlug AV devices: the same facts as a database entry
// (name, device password, whether it was verified, network, last seen), kept apart from the device
// database. The database's fixed layout would hold them, but every program reading it takes each
// entry for a HomePlug 1.0 device: it would send 1.0 frames and a 1.0 key to it and count it
// against its 32 entries. So AV entries live in a file of their own beside it
// (av_device_file.h); names stay unique across both.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/mac_address.h"

namespace qs {

// Texts are stored Latin-1 bytes, as in the database, with its lengths; a password up to the 64
// characters of an AV device password, with the outcome prefix of a failed check ("CHECK ").
constexpr size_t kAvNameLength = 31;
constexpr size_t kAvPasswordLength = 70;
constexpr size_t kAvNetworkLength = 24;
// Entries held at most.
constexpr size_t kMaxAvEntries = 256;

struct AvDeviceEntry {
  std::string name;
  MacAddress mac{};
  std::string password;  // as typed and stored; the outcome prefixes of 1.0 entries apply
  bool verified = false;
  std::string network;
  int64_t lastSeen = 0;  // seconds since 1970-01-01 00:00 UTC; 0: never listed

  bool operator==(const AvDeviceEntry&) const = default;
};

// The entries of this run, in the order they were made.
std::vector<AvDeviceEntry>& AvEntries();

AvDeviceEntry* FindAvEntry(const uint8_t* mac);
// The entry with this stored name, or nullptr.
AvDeviceEntry* FindAvEntryByName(std::string_view name);

// Appends an entry for `mac`, named "Device N" from the number of entries of both families plus
// one (FreeDeviceName); nullptr when kMaxAvEntries are held or the MAC has one.
AvDeviceEntry* AppendAvEntry(const uint8_t* mac);
// Removes the entry of `mac`; false when there is none.
bool DeleteAvEntry(const uint8_t* mac);

// At a cycle's end: every station of an AV network whose local device is present gets an entry
// (while there is room), and the present ones are noted as seen at `now`.
void NoteAvStations(int64_t now);

}  // namespace qs
