#include "store/device_database.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <vector>

#include "engine/model/device_model.h"
#include "platform/user_notice.h"
#include "protocol/field_text.h"
#include "protocol/mac_text.h"
#include "store/av_device_file.h"
#include "store/branding_profile.h"
#include "store/database_codec.h"
#include "store/store_state.h"

namespace qs {

namespace {

constexpr size_t kTablesSize = sizeof(DeviceTable) * kMaxAdapters;
constexpr size_t kLargestFile = DatabaseFileSize(kMaxStoredEntries);
static_assert(kLargestFile == 98556);

constexpr const char* kReadingTrouble =
    "Unexpected condition reading database. Attempting to recover.";
constexpr const char* kWritingTrouble =
    "Unexpected condition writing database. Attempting to recover.";
constexpr const char* kDatabaseError = "Unexpected error in database.";
constexpr const char* kListFull =
    "The device list is full: it holds 32 devices. Remove a device before adding another one.";

void Tell(const char* text, const char* caption, NoticeIcon icon) {
  Notice().MessageBox(nullptr, text, caption, icon, NoticeButtons::Ok);
}

// Shared by loading and saving: tells the user, never empties the database file. After a failed
// read the file's content is kept as "<name>.bad"; a failed save has left the old file as it was.
void DatabaseFailure(const std::string& name, bool unreadable) {
  Tell(kDatabaseError, "Problem Occurred", NoticeIcon::Warning);
  if (unreadable) KeepBadCopy(name);
}

// A database file that exists but cannot be read holds the user's names and passwords all the
// same: nothing is saved over it for the rest of the run, and the user is told so once.
void RefuseSaves(const std::string& name, const std::string& reason) {
  if (Store().savesRefused) return;
  Store().savesRefused = true;
  std::error_code ignored;
  const std::string path = std::filesystem::absolute(name, ignored).string();
  const std::string text = "The database file \"" + path + "\" cannot be read: " + reason +
                           ".\nNothing is saved over it in this run.";
  Tell(text.c_str(), "Problem Occurred", NoticeIcon::Error);
}

void ApplyLayoutToList() {
  if (!Store().listHooks.applyLayout) return;
  int32_t widths[kListColumns];
  for (int i = 0; i < kListColumns; ++i)
    widths[i] = static_cast<int16_t>(Database().columnWidths[i] & 0xFFFF);
  Store().listHooks.applyLayout(Database().columnOrder, widths);
}

void ReadLayoutFromList() {
  if (Store().listHooks.readLayout)
    Store().listHooks.readLayout(Database().columnOrder, Database().columnWidths);
}

void NoteLastingState() {
  Store().lastingOnFile = EncodeLastingState(Engine(), Database());
}

}  // namespace

DeviceDatabase& Database() {
  return Store().database;
}

void ResetDatabaseState() {
  Store().database = InitialDatabase();
  Store().savesRefused = false;
  Store().lastingOnFile.clear();
  Store().avEntries.clear();
  Store().avSavesRefused = false;
  Store().avOnFile.reset();
}

std::string DatabaseFileName() {
  const BrandingProfile& profile = Profile();
  std::string name = FieldText(profile.productName);
  for (char& c : name)
    if (c == '/') c = '_';
  return name + ".data";
}

void SetDatabaseListHooks(DatabaseListHooks hooks) {
  Store().listHooks = std::move(hooks);
}

void ResetDatabase() {
  EngineState& engine = Engine();
  std::memset(engine.tables, 0, kTablesSize);
  for (DeviceTable& table : engine.tables)
    std::snprintf(table.networkName, sizeof table.networkName, "%s", kPublicNetworkName);
  Database().count = 0;
  engine.selectedAdapter = 0;
}

void LoadDatabase() {
  LoadAvDevices();
  const std::string name = DatabaseFileName();
  std::vector<uint8_t> bytes;
  bool closeFailed = false;
  std::string reason;
  const ReadOutcome read = ReadDatabaseFile(name, kLargestFile, bytes, closeFailed, reason);
  if (read != ReadOutcome::Read) {
    if (read == ReadOutcome::Unreadable) RefuseSaves(name, reason);
    ResetDatabase();
    NoteLastingState();
    ApplyLayoutToList();
    return;
  }
  const DecodeOutcome outcome = DecodeDatabase(bytes, Engine(), Database());
  // After a damaged file too: what was taken over counts as held, so only a change is saved
  // over it (its content is kept as the ".bad" copy).
  if (outcome.oldVersion) {
    ResetDatabase();
    NoteLastingState();
    Tell(kReadingTrouble, "Attention!", NoticeIcon::Warning);
    KeepBadCopy(name);
    return;
  }
  NoteLastingState();
  if (outcome.countRefused) Tell(kReadingTrouble, "Problem Occurred", NoticeIcon::Warning);
  if (!outcome.complete) {
    DatabaseFailure(name, true);
  } else if (closeFailed) {
    Tell(kReadingTrouble, "Problem Occurred", NoticeIcon::Error);
  }
  ApplyLayoutToList();
}

void SaveDatabase() {
  SaveAvDevices();
  if (Store().savesRefused) return;
  // Without entries only a changed network name is worth a file: a private network set before
  // any device was named would otherwise fall back to the public one at the next start.
  if (Database().count == 0) {
    ReadLayoutFromList();
    if (Store().lastingOnFile.empty() ||
        SameNetworkNames(EncodeLastingState(Engine(), Database()), Store().lastingOnFile))
      return;
  }
  const std::string name = DatabaseFileName();
  const WriteOutcome outcome = WriteDatabaseFile(name, [] {
    ReadLayoutFromList();
    return EncodeDatabase(Engine(), Database());
  });
  // Also after a failure: a save that failed is tried again once something changes (or the user
  // saves), not at every cycle with a message each time.
  NoteLastingState();
  switch (outcome) {
    case WriteOutcome::Written:
    case WriteOutcome::NotStarted:
      break;
    case WriteOutcome::WriteFailed:
      DatabaseFailure(name, false);
      break;
    case WriteOutcome::NotReplaced:
      Tell(kWritingTrouble, "Problem Occurred", NoticeIcon::Error);
      break;
  }
}

void SaveDatabaseIfChanged() {
  SaveAvDevicesIfChanged();
  ReadLayoutFromList();
  if (EncodeLastingState(Engine(), Database()) != Store().lastingOnFile) SaveDatabase();
}

int FindEntryByName(const char* name) {
  const size_t length = std::strlen(name);
  for (int i = 0; i < Database().count; ++i) {
    if (FieldText(Database().entries[i].name) == std::string_view(name, length)) return i + 1;
  }
  return 0;
}

int FindEntryByMac(const uint8_t* mac) {
  for (int i = 0; i < Database().count; ++i)
    if (MacEqual(Database().entries[i].mac, mac)) return i + 1;
  return 0;
}

int FindEntryByMacText(const char* text) {
  for (int i = 0; i < Database().count; ++i) {
    if (MacText(Database().entries[i].mac) == text) return i + 1;
  }
  return 0;
}

void DeleteEntry(int position) {
  if (position < 1 || position > Database().count) return;
  uint8_t mac[6];
  std::memcpy(mac, Database().entries[position - 1].mac, 6);
  RemoveRemoteSlot(mac);
  if (Store().listHooks.deleteRow) Store().listHooks.deleteRow(mac);
  DeviceEntry* entries = Database().entries;
  std::memmove(&entries[position - 1], &entries[position],
               (Database().count - position) * sizeof(DeviceEntry));
  if (Database().count > 0) --Database().count;
  std::memset(&entries[Database().count], 0, sizeof(DeviceEntry));
}

int RemoveEntryByMac(const uint8_t* mac) {
  RemoveRemoteSlot(mac);
  const int position = FindEntryByMac(mac);
  if (position == 0 || Database().count == 0) return position;
  DeviceEntry* entries = Database().entries;
  std::memmove(&entries[position - 1], &entries[position],
               (Database().count - position) * sizeof(DeviceEntry));
  --Database().count;
  return position;
}

void PurgeEmptyEntries() {
  for (int i = 0; i < Database().count; ++i) {
    while (i < Database().count && !MacIsSet(Database().entries[i].mac)) {
      const uint8_t none[6] = {};
      RemoveEntryByMac(none);
    }
  }
}

bool HasRoomForEntry() {
  if (Database().count < kMaxStoredEntries) return true;
  Tell(kListFull, "Problem Occurred", NoticeIcon::Warning);
  return false;
}

int AppendEntry(const uint8_t* mac) {
  if (!HasRoomForEntry()) return 0;
  DeviceEntry& entry = Database().entries[Database().count];
  entry = DeviceEntry{};
  std::memcpy(entry.mac, mac, 6);
  return ++Database().count;
}

}  // namespace qs
