/*
 * Converts between the records in memory and the database file's image, and builds a second image
 * that serves to notice changes. Encoding appends to a byte vector; decoding walks the input once
 * through ItemReader, whose position carries over from read to read, so ReadContent must take
 * things in the order EncodeDatabase puts them. The device tables are copied as raw memory both
 * ways, while entries go field by field. Both encoders finish with PutEntriesAndLayout.
 */
#include "store/database_codec.h"

#include <cstring>

namespace qs {

namespace {

constexpr size_t kTablesSize = sizeof(DeviceTable) * kMaxAdapters;  // 93120
constexpr size_t kEntrySize = sizeof(DeviceEntry);
constexpr size_t kTailSize = DatabaseFileSize(0) - 12 - kTablesSize;  // layout and sort settings
// These checks stop the build when a record changes size. The tables are stored as raw memory, so
// a different size would no longer match files already written.
static_assert(kTailSize == 48);
static_assert(kTablesSize == 93120);
static_assert(DatabaseFileSize(1) == 93348);

constexpr size_t kNameBytes = sizeof(DeviceTable::networkName);

// Byte offsets inside a stored DeviceEntry.
constexpr size_t kNameAt = 0, kNameSize = sizeof(DeviceEntry::name);
// Each offset must equal the sum of the widths PutEntry writes before it, as no padding is stored:
// the MAC at 36 takes 6 bytes, so the password starts at 42; the two bytes of verified at 80 put
// reserved at 82.
constexpr size_t kMacAt = 36;
constexpr size_t kPasswordAt = 42, kPasswordSize = sizeof(DeviceEntry::password);
constexpr size_t kVerifiedAt = 80;
constexpr size_t kReservedAt = 82, kReservedSize = sizeof(DeviceEntry::reserved);
constexpr size_t kNetworkAt = 104, kNetworkSize = sizeof(DeviceEntry::network);
constexpr size_t kLastSeenAt = 160;

void PutU16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void PutI32(std::vector<uint8_t>& out, int32_t v) {
  // The unsigned copy keeps the shifts independent of the sign: -1 becomes four FF bytes, and
  // GetI32 turns them back into -1.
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
  // Starts with the highest byte, so each step pushes the earlier ones up and p[0] ends in the
  // lowest eight bits, the reverse of PutI64.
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

// The entries, the list layout and the sort settings: how both images end.
void PutEntriesAndLayout(std::vector<uint8_t>& out, const DeviceDatabase& database) {
  // The count has to come before the entries: decoding uses it to know how many to take and where
  // the layout begins.
  PutI32(out, database.count);
  for (int i = 0; i < database.count; ++i) PutEntry(out, database.entries[i]);
  for (int32_t v : database.columnOrder) PutI32(out, v);
  for (int32_t v : database.columnWidths) PutI32(out, v);
  PutI32(out, database.sortAscending);
  PutI32(out, database.sortColumn);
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
    // With 400 bytes left, a request for three 168-byte entries consumes all 400 and returns 2.
    // The 64 bytes of the broken third entry are used up as well, so the next read finds nothing.
    const size_t consumed = remaining < size * wanted ? remaining : size * wanted;
    *at = bytes_.data() + pos_;
    pos_ += consumed;
    return consumed / size;
  }
  size_t Remaining() const { return bytes_.size() - pos_; }

 private:
  const std::vector<uint8_t>& bytes_;
  size_t pos_ = 0;
};

// The records behind the version; false when a tested read failed.
bool ReadContent(ItemReader& in, EngineState& engine, DeviceDatabase& database,
                 DecodeOutcome& outcome) {
  const uint8_t* at = nullptr;

  if (in.Take(4, 1, &at) != 1) return false;
  int32_t selected = GetI32(at);
  if (selected >= kMaxAdapters) selected = kMaxAdapters - 1;
  if (selected < 0) selected = 0;
  engine.selectedAdapter = selected;

  // The tables are taken whole or not at all. When they are cut short, the selected adapter above
  // has already been replaced.
  if (in.Take(kTablesSize, 1, &at) != 1) return false;
  std::memcpy(engine.tables, at, kTablesSize);
  for (DeviceTable& table : engine.tables) Terminate(table.networkName, sizeof table.networkName);

  if (in.Take(4, 1, &at) != 1) return false;
  int32_t count = GetI32(at);
  // A file without entries is written only to keep a network name; it is accepted when the
  // layout and sort settings follow the count exactly.
  const bool noEntries = count == 0 && in.Remaining() == kTailSize;
  // A refused count also ends the decoding: asking Take for zero entries returns 0, so the
  // function returns false below, and the layout and sort settings keep the values they had.
  if (!noEntries && (count > kMaxStoredEntries || count <= 0)) {
    count = 0;
    outcome.countRefused = true;
  }
  database.count = count;

  if (!noEntries) {
    const size_t entries = in.Take(kEntrySize, static_cast<size_t>(count), &at);
    if (entries == 0) return false;
    for (size_t i = 0; i < entries; ++i) database.entries[i] = GetEntry(at + i * kEntrySize);
  }

  // The number of items is not tested here. A short read uses up the rest of the file, so the sort
  // settings below get no data and the result is false; columns that did not arrive keep their
  // earlier values.
  size_t items = in.Take(4, kListColumns, &at);
  for (size_t i = 0; i < items; ++i) database.columnOrder[i] = GetI32(at + 4 * i);
  items = in.Take(4, kListColumns, &at);
  for (size_t i = 0; i < items; ++i) database.columnWidths[i] = GetI32(at + 4 * i);

  if (in.Take(4, 1, &at) != 1) return false;
  database.sortAscending = GetI32(at);
  if (in.Take(4, 1, &at) != 1) return false;
  database.sortColumn = GetI32(at);
  return true;
}

}  // namespace

DecodeOutcome DecodeDatabase(const std::vector<uint8_t>& bytes, EngineState& engine,
                             DeviceDatabase& database) {
  DecodeOutcome outcome;
  ItemReader in(bytes);
  const uint8_t* at = nullptr;
  if (in.Take(4, 1, &at) != 1) return outcome;
  // Nothing has been stored in the records yet, so an older file leaves them exactly as the caller
  // had them.
  if (GetI32(at) < kDatabaseVersion) {
    outcome.oldVersion = true;
    return outcome;
  }
  outcome.complete = ReadContent(in, engine, database, outcome);
  return outcome;
}

std::vector<uint8_t> EncodeDatabase(const EngineState& engine, const DeviceDatabase& database) {
  std::vector<uint8_t> out;
  // The final size follows from the count, so the appends below need not reallocate.
  out.reserve(DatabaseFileSize(database.count));
  PutI32(out, kDatabaseVersion);
  PutI32(out, engine.selectedAdapter);
  PutBytes(out, engine.tables, kTablesSize);
  PutEntriesAndLayout(out, database);
  return out;
}

std::vector<uint8_t> EncodeLastingState(const EngineState& engine, const DeviceDatabase& database) {
  std::vector<uint8_t> out;
  // Gathering the names into one block of fixed length at the front lets SameNetworkNames compare
  // them without knowing the rest of the image.
  for (const DeviceTable& table : engine.tables) PutBytes(out, table.networkName, kNameBytes);
  PutI32(out, engine.selectedAdapter);
  for (const DeviceTable& table : engine.tables) {
    PutBytes(out, table.nicMac, 6);
    PutBytes(out, table.localMac, 6);
    for (const RemoteDevice& slot : table.devices) PutBytes(out, slot.mac, 6);
  }
  PutEntriesAndLayout(out, database);
  return out;
}

bool SameNetworkNames(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  constexpr size_t names = kNameBytes * kMaxAdapters;
  // The size tests must come before memcmp, which would otherwise read past a short image. An
  // empty image therefore matches nothing, not even another empty one. Whole fields are compared,
  // including bytes behind a name's terminator.
  return a.size() >= names && b.size() >= names && std::memcmp(a.data(), b.data(), names) == 0;
}

}  // namespace qs
