// The AV device file, "<product name>.av.json" beside the database: the AV entries as JSON
// ({"schema": 2, "devices": [{"name", "mac", "password", "verified", "network", "lastSeen"}]},
// texts in UTF-8), loaded with the database and saved whenever the database is. It is written as
// the database is (a temporary file of mode 0600, flushed and renamed over it); a file that cannot
// be read is named with the reason, and a damaged one is kept as "<name>.bad".
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "store/av_device_entries.h"

namespace qs {

constexpr int kAvDeviceFileSchema = 2;
// Files larger than this are not read: they hold far more than kMaxAvEntries entries.
constexpr size_t kAvDeviceFileLimit = 1 << 20;

std::string AvDeviceFileName();

// The file's text for `entries`.
std::string EncodeAvDevices(const std::vector<AvDeviceEntry>& entries);

struct AvDecodeOutcome {
  std::vector<AvDeviceEntry> entries;  // those read before a fault
  std::string fault;                   // empty when the whole file was read
  int newerSchema = 0;                 // the schema of a file of a newer version, else 0
};
// Reads the file's text: texts from UTF-8 to the stored form (cut to their lengths), MACs
// strictly, each MAC once; a fault names the entry and the field.
AvDecodeOutcome DecodeAvDevices(std::string_view text);

// Replaces the AV entries with the file's. A missing file is a first run (no entries). One that
// exists but cannot be read, or was written by a newer version, gives no entries, a message
// naming the file and the reason, and no save of it for the rest of the run. A damaged one gives
// the entries read before the fault, a message, and its content kept as "<name>.bad".
void LoadAvDevices();
// Writes the entries unless the file holds them already (an empty list is not written where no
// file was found). Nothing is written after a load that refused saves.
void SaveAvDevices();
// SaveAvDevices when an entry was added, removed or changed in anything but its last-seen time.
void SaveAvDevicesIfChanged();

}  // namespace qs
