#include "store/device_database.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/model/device_model.h"
#include "platform/user_notice.h"
#include "protocol/mac_text.h"
#include "store/branding_profile.h"
#include "ui/model/device_list_view.h"

namespace qs {

namespace {

constexpr size_t kTablesSize = sizeof(DeviceTable) * kMaxAdapters;  // 93120
constexpr size_t kEntrySize = sizeof(DeviceEntry);
constexpr size_t kLargestFile = DatabaseFileSize(kMaxStoredEntries);
static_assert(kTablesSize == 93120);
static_assert(DatabaseFileSize(1) == 93348 && kLargestFile == 98556);

// Byte offsets inside a stored DeviceEntry.
constexpr size_t kNameAt = 0, kNameSize = sizeof(DeviceEntry::name);
constexpr size_t kMacAt = 36;
constexpr size_t kPasswordAt = 42, kPasswordSize = sizeof(DeviceEntry::password);
constexpr size_t kVerifiedAt = 80;
constexpr size_t kReservedAt = 82, kReservedSize = sizeof(DeviceEntry::reserved);
constexpr size_t kNetworkAt = 104, kNetworkSize = sizeof(DeviceEntry::network);
constexpr size_t kLastSeenAt = 160;

constexpr const char* kReadingTrouble =
    "Unexpected condition reading database. Attempting to recover.";
constexpr const char* kWritingTrouble =
    "Unexpected condition writing database. Attempting to recover.";
constexpr const char* kDatabaseError = "Unexpected error in database.";
constexpr const char* kListFull =
    "The device list is full: it holds 32 devices. Remove a device before adding another one.";

DeviceDatabase MakeInitialDatabase() {
  DeviceDatabase db{};
  for (int i = 0; i < kListColumns; ++i) {
    db.columnOrder[i] = i;
    db.columnWidths[i] = -2;
  }
  return db;
}

DeviceDatabase g_database = MakeInitialDatabase();
DatabaseWriter g_writer;

void Tell(const char* text, const char* caption, NoticeIcon icon) {
  Notice().MessageBox(nullptr, text, caption, icon, NoticeButtons::Ok);
}

void PutU16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void PutI32(std::vector<uint8_t>& out, int32_t v) {
  const auto u = static_cast<uint32_t>(v);
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(u >> shift));
}
void PutI64(std::vector<uint8_t>& out, int64_t v) {
  const auto u = static_cast<uint64_t>(v);
  for (int shift = 0; shift < 64; shift += 8) out.push_back(static_cast<uint8_t>(u >> shift));
}
void PutBytes(std::vector<uint8_t>& out, const void* data, size_t size) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  out.insert(out.end(), bytes, bytes + size);
}

uint16_t GetU16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
int32_t GetI32(const uint8_t* p) {
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                              (static_cast<uint32_t>(p[2]) << 16) |
                              (static_cast<uint32_t>(p[3]) << 24));
}
int64_t GetI64(const uint8_t* p) {
  uint64_t u = 0;
  for (int i = 7; i >= 0; --i) u = (u << 8) | p[i];
  return static_cast<int64_t>(u);
}

// A text field without a terminator inside its width is cut to the width.
void Terminate(char* field, size_t width) {
  if (std::memchr(field, 0, width) == nullptr) field[width - 1] = 0;
}

void PutEntry(std::vector<uint8_t>& out, const DeviceEntry& e) {
  PutBytes(out, e.name, kNameSize);
  PutBytes(out, e.mac, 6);
  PutBytes(out, e.password, kPasswordSize);
  PutU16(out, e.verified);
  PutBytes(out, e.reserved, kReservedSize);
  PutBytes(out, e.network, kNetworkSize);
  PutI64(out, e.lastSeen);
}

DeviceEntry GetEntry(const uint8_t* p) {
  DeviceEntry e{};
  std::memcpy(e.name, p + kNameAt, kNameSize);
  std::memcpy(e.mac, p + kMacAt, 6);
  std::memcpy(e.password, p + kPasswordAt, kPasswordSize);
  e.verified = GetU16(p + kVerifiedAt);
  std::memcpy(e.reserved, p + kReservedAt, kReservedSize);
  std::memcpy(e.network, p + kNetworkAt, kNetworkSize);
  e.lastSeen = GetI64(p + kLastSeenAt);
  Terminate(e.name, kNameSize);
  Terminate(e.password, kPasswordSize);
  Terminate(e.network, kNetworkSize);
  return e;
}

// The file's bytes as fread hands them out: a read consumes up to the bytes it asks for, but
// only complete items count and are used; nothing past the end is ever touched.
class ItemReader {
 public:
  explicit ItemReader(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}
  // Number of complete items of `size` bytes delivered, at most `wanted`.
  size_t Take(size_t size, size_t wanted, const uint8_t** at) {
    const size_t remaining = bytes_.size() - pos_;
    const size_t consumed = remaining < size * wanted ? remaining : size * wanted;
    *at = bytes_.data() + pos_;
    pos_ += consumed;
    return consumed / size;
  }

 private:
  const std::vector<uint8_t>& bytes_;
  size_t pos_ = 0;
};

// Keeps an unreadable database beside the original as "<name>.bad" (0600), copied whole from the
// file itself: the load reads no more than the largest usable file, but the copy must keep
// everything. An empty file holds nothing worth keeping and would only replace an earlier copy.
void KeepBadCopy(const std::string& name) {
  const int in = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return;
  const std::string copy = name + ".bad";
  const std::string temp = copy + ".tmp";
  const int out = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (out < 0) {
    ::close(in);
    return;
  }
  ::fchmod(out, 0600);
  uint8_t buffer[16384];
  size_t copied = 0;
  bool ok = true;
  for (;;) {
    const ssize_t got = ::read(in, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) ok = false;
    if (got <= 0) break;
    size_t done = 0;
    while (ok && done < static_cast<size_t>(got)) {
      const ssize_t n = ::write(out, buffer + done, static_cast<size_t>(got) - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0)
        ok = false;
      else
        done += static_cast<size_t>(n);
    }
    if (!ok) break;
    copied += done;
  }
  ::close(in);
  ok = ok && copied > 0 && ::fsync(out) == 0;
  if (::close(out) == 0 && ok && ::rename(temp.c_str(), copy.c_str()) == 0) return;
  ::unlink(temp.c_str());
}

// Shared by loading and saving: tells the user, never empties the database file. After a failed
// read the file's content is kept as "<name>.bad"; a failed save has left the old file as it was.
void DatabaseFailure(const std::string& name, bool unreadable) {
  Tell(kDatabaseError, "Problem Occurred", NoticeIcon::Warning);
  if (unreadable) KeepBadCopy(name);
}

// Reads at most the largest file the loader can use; a read error ends the data like an end of
// file. Returns false when the file cannot be opened; `closeFailed` reports an error on closing.
bool ReadDatabaseFile(const std::string& name, std::vector<uint8_t>& bytes, bool& closeFailed) {
  const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  bytes.assign(kLargestFile, 0);
  size_t got = 0;
  while (got < bytes.size()) {
    const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  bytes.resize(got);
  closeFailed = ::close(fd) != 0;
  return true;
}

void ApplyLayoutToList() {
  DeviceListView* view = CurrentDeviceListView();
  if (view == nullptr) return;
  int32_t widths[kListColumns];
  for (int i = 0; i < kListColumns; ++i)
    widths[i] = static_cast<int16_t>(g_database.columnWidths[i] & 0xFFFF);
  view->ApplyLayout(g_database.columnOrder, widths);
}

// Steps of the load that ran into the end of the data; returns false when a tested read failed.
bool ReadContent(ItemReader& in) {
  EngineState& engine = Engine();
  const uint8_t* at = nullptr;

  if (in.Take(4, 1, &at) != 1) return false;
  int32_t selected = GetI32(at);
  if (selected >= kMaxAdapters) selected = kMaxAdapters - 1;
  if (selected < 0) selected = 0;
  engine.selectedAdapter = selected;

  if (in.Take(kTablesSize, 1, &at) != 1) return false;
  std::memcpy(engine.tables, at, kTablesSize);
  for (DeviceTable& table : engine.tables) Terminate(table.networkName, sizeof table.networkName);

  if (in.Take(4, 1, &at) != 1) return false;
  int32_t count = GetI32(at);
  if (count > kMaxStoredEntries || count <= 0) {
    count = 0;
    Tell(kReadingTrouble, "Problem Occurred", NoticeIcon::Warning);
  }
  g_database.count = count;

  const size_t entries = in.Take(kEntrySize, static_cast<size_t>(count), &at);
  if (entries == 0) return false;
  for (size_t i = 0; i < entries; ++i) g_database.entries[i] = GetEntry(at + i * kEntrySize);

  size_t items = in.Take(4, kListColumns, &at);
  for (size_t i = 0; i < items; ++i) g_database.columnOrder[i] = GetI32(at + 4 * i);
  items = in.Take(4, kListColumns, &at);
  for (size_t i = 0; i < items; ++i) g_database.columnWidths[i] = GetI32(at + 4 * i);

  if (in.Take(4, 1, &at) != 1) return false;
  g_database.sortAscending = GetI32(at);
  if (in.Take(4, 1, &at) != 1) return false;
  g_database.sortColumn = GetI32(at);
  return true;
}

std::vector<uint8_t> FileImage() {
  const EngineState& engine = Engine();
  std::vector<uint8_t> out;
  out.reserve(DatabaseFileSize(g_database.count));
  PutI32(out, kDatabaseVersion);
  PutI32(out, engine.selectedAdapter);
  PutBytes(out, engine.tables, kTablesSize);
  PutI32(out, g_database.count);
  for (int i = 0; i < g_database.count; ++i) PutEntry(out, g_database.entries[i]);
  for (int32_t v : g_database.columnOrder) PutI32(out, v);
  for (int32_t v : g_database.columnWidths) PutI32(out, v);
  PutI32(out, g_database.sortAscending);
  PutI32(out, g_database.sortColumn);
  return out;
}

bool WriteAll(int fd, const std::vector<uint8_t>& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = g_writer ? g_writer(fd, bytes.data() + done, bytes.size() - done)
                               : ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

DeviceDatabase& Database() {
  return g_database;
}

void ResetDatabaseState() {
  g_database = MakeInitialDatabase();
}

std::string DatabaseFileName() {
  const BrandingProfile& profile = Profile();
  std::string name(profile.productName, strnlen(profile.productName, sizeof profile.productName));
  for (char& c : name)
    if (c == '/') c = '_';
  return name + ".data";
}

void SetDatabaseWriter(DatabaseWriter writer) {
  g_writer = std::move(writer);
}

void ResetDatabase() {
  EngineState& engine = Engine();
  std::memset(engine.tables, 0, kTablesSize);
  for (DeviceTable& table : engine.tables)
    std::snprintf(table.networkName, sizeof table.networkName, "%s", "HomePlug");
  g_database.count = 0;
  engine.selectedAdapter = 0;
}

void LoadDatabase() {
  const std::string name = DatabaseFileName();
  std::vector<uint8_t> bytes;
  bool closeFailed = false;
  if (!ReadDatabaseFile(name, bytes, closeFailed)) {
    ResetDatabase();
    ApplyLayoutToList();
    return;
  }
  ItemReader in(bytes);
  const uint8_t* at = nullptr;
  const bool versionRead = in.Take(4, 1, &at) == 1;
  if (versionRead && GetI32(at) < kDatabaseVersion) {
    ResetDatabase();
    Tell(kReadingTrouble, "Attention!", NoticeIcon::Warning);
    return;
  }
  const bool complete = versionRead && ReadContent(in);
  if (!complete) {
    DatabaseFailure(name, true);
  } else if (closeFailed) {
    Tell(kReadingTrouble, "Problem Occurred", NoticeIcon::Error);
  }
  ApplyLayoutToList();
}

void SaveDatabase() {
  if (g_database.count == 0) return;
  const std::string name = DatabaseFileName();
  std::string temp = name + ".XXXXXX";
  const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return;
  ::fchmod(fd, 0600);

  if (DeviceListView* view = CurrentDeviceListView())
    view->ReadLayout(g_database.columnOrder, g_database.columnWidths);

  if (!WriteAll(fd, FileImage())) {
    ::close(fd);
    ::unlink(temp.c_str());
    DatabaseFailure(name, false);
    return;
  }
  const bool flushed = ::fsync(fd) == 0;
  if (::close(fd) != 0 || !flushed || ::rename(temp.c_str(), name.c_str()) != 0) {
    ::unlink(temp.c_str());
    Tell(kWritingTrouble, "Problem Occurred", NoticeIcon::Error);
  }
}

int FindEntryByName(const char* name) {
  const size_t length = std::strlen(name);
  for (int i = 0; i < g_database.count; ++i) {
    const char* stored = g_database.entries[i].name;
    if (strnlen(stored, kNameSize) == length && std::memcmp(stored, name, length) == 0)
      return i + 1;
  }
  return 0;
}

int FindEntryByMac(const uint8_t* mac) {
  for (int i = 0; i < g_database.count; ++i)
    if (MacEqual(g_database.entries[i].mac, mac)) return i + 1;
  return 0;
}

int FindEntryByMacText(const char* text) {
  for (int i = 0; i < g_database.count; ++i) {
    if (MacText(g_database.entries[i].mac) == text) return i + 1;
  }
  return 0;
}

void DeleteEntry(int position) {
  if (position < 1 || position > g_database.count) return;
  uint8_t mac[6];
  std::memcpy(mac, g_database.entries[position - 1].mac, 6);
  RemoveRemoteSlot(mac);
  if (DeviceListView* view = CurrentDeviceListView()) view->DeleteRowByMac(mac);
  DeviceEntry* entries = g_database.entries;
  std::memmove(&entries[position - 1], &entries[position],
               (g_database.count - position) * sizeof(DeviceEntry));
  if (g_database.count > 0) --g_database.count;
  std::memset(&entries[g_database.count], 0, sizeof(DeviceEntry));
}

int RemoveEntryByMac(const uint8_t* mac) {
  RemoveRemoteSlot(mac);
  const int position = FindEntryByMac(mac);
  if (position == 0 || g_database.count == 0) return position;
  DeviceEntry* entries = g_database.entries;
  std::memmove(&entries[position - 1], &entries[position],
               (g_database.count - position) * sizeof(DeviceEntry));
  --g_database.count;
  return position;
}

void PurgeEmptyEntries() {
  for (int i = 0; i < g_database.count; ++i) {
    while (i < g_database.count && !MacIsSet(g_database.entries[i].mac)) {
      const uint8_t none[6] = {};
      RemoveEntryByMac(none);
    }
  }
}

void RemoveRemoteSlot(const uint8_t* mac) {
  if (!MacIsSet(mac)) return;
  RemoteDevice* slots = SelectedTable().devices;
  for (int i = 0; i < kRemoteSlots; ++i) {
    if (!MacEqual(slots[i].mac, mac)) continue;
    std::memmove(&slots[i], &slots[i + 1], (kRemoteSlots - 1 - i) * sizeof(RemoteDevice));
    std::memset(&slots[kRemoteSlots - 1], 0, sizeof(RemoteDevice));
    return;
  }
}

int AppendEntry(const uint8_t* mac) {
  if (g_database.count >= kMaxStoredEntries) {
    Tell(kListFull, "Problem Occurred", NoticeIcon::Warning);
    return 0;
  }
  DeviceEntry& entry = g_database.entries[g_database.count];
  entry = DeviceEntry{};
  std::memcpy(entry.mac, mac, 6);
  return ++g_database.count;
}

}  // namespace qs
