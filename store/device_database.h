// The device database: what the user told the system about powerline devices (names, device
// passwords, networks, last-seen times), stored with the eight device tables, the selected
// adapter and the device list's layout and sort order in "<product name>.data".
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "store/database_file.h"

namespace qs {

struct DeviceEntry {
  char name[36];   // at most 31 characters
  uint8_t mac[6];  // all zero marks an empty entry
  char password[38];
  uint16_t verified;
  uint8_t reserved[22];
  char network[56];  // at most 24 characters
  int64_t lastSeen;  // seconds since 1970-01-01 00:00 UTC
};
static_assert(sizeof(DeviceEntry) == 168);

constexpr int kDatabaseVersion = 306;
constexpr int kEntryCapacity = 100;    // room in memory
constexpr int kMaxStoredEntries = 32;  // most a file may hold
constexpr int kListColumns = 5;

struct DeviceDatabase {
  DeviceEntry entries[kEntryCapacity];
  int32_t count;
  int32_t columnOrder[kListColumns];
  int32_t columnWidths[kListColumns];
  int32_t sortAscending;
  int32_t sortColumn;
};

// The one process-wide database.
DeviceDatabase& Database();
// Back to program start: no entries (nor AV entries), layout 0..4 with widths -2, sort settings 0,
// saves allowed.
void ResetDatabaseState();

// "<productName>.data" in the current directory ('/' in the product name becomes '_', so the
// name never leaves that directory).
std::string DatabaseFileName();
// Size of a complete file holding `count` entries.
constexpr size_t DatabaseFileSize(int count) {
  return 93180 + 168 * static_cast<size_t>(count);
}

// Replaces tables, selected adapter, entries, layout and sort settings with the file's and applies
// the layout to the device list. A file that cannot be read completely, or of an older version,
// is left as it is and copied to "<name>.bad"; what was read before the fault stays in memory.
// Only a missing file is a first run: one that exists but cannot be opened or read gives defaults,
// a message naming the file and the reason, and no save for the rest of the run. The AV entries
// are loaded from their own file first (LoadAvDevices).
void LoadDatabase();
// Writes the whole state to a temporary file (mode 0600) that is flushed and renamed over the
// database, so a failed or interrupted save leaves the previous file intact. A database file found
// unreadable in this run: no save. Without entries the file is written only when a table's
// network name differs from the one last loaded or saved (the file then holds a count of 0).
// The AV entries' file is saved first (SaveAvDevices), whatever becomes of the database's.
void SaveDatabase();
// SaveDatabase when what a later run relies on (EncodeLastingState) differs from what the file
// was last loaded or saved with; the scan cycle's measurements alone never cause a save. The AV
// entries' file likewise (SaveAvDevicesIfChanged).
void SaveDatabaseIfChanged();
// Default tables ("HomePlug" networks), no entries, adapter 0; entries array and layout untouched.
void ResetDatabase();

// 1-based positions; 0 means none.
int FindEntryByName(const char* name);
int FindEntryByMac(const uint8_t* mac);
int FindEntryByMacText(const char* text);
// Positions outside 1..count are ignored.
void DeleteEntry(int position);
// Takes the device's slot out of the selected table first (RemoveRemoteSlot).
int RemoveEntryByMac(const uint8_t* mac);
void PurgeEmptyEntries();

// Appends an all-zero entry with this MAC behind the last one and returns its position, or 0 and
// tells the user that the device list is full when 32 entries are held already.
int AppendEntry(const uint8_t* mac);
// Whether another entry can be appended; when not, the user has been told the list is full (the
// same message as AppendEntry's).
bool HasRoomForEntry();

// What the database needs from the device list above it: reading its column layout before a save,
// applying the stored one after a load, and deleting the row of a deleted entry (after its remote
// slot). The page models install them with their list view; without them the stored layout stays
// as loaded and no row is touched.
struct DatabaseListHooks {
  std::function<void(int32_t order[kListColumns], int32_t widths[kListColumns])> readLayout;
  std::function<void(const int32_t order[kListColumns], const int32_t widths[kListColumns])>
      applyLayout;
  std::function<void(const uint8_t* mac)> deleteRow;
};
void SetDatabaseListHooks(DatabaseListHooks hooks);

}  // namespace qs
