/*
 * Loads a database file into fresh records through the store's codec and looks devices up in them
 * by MAC, so tests can check what was saved.
 */
#include "tests/support/stored_database.h"

#include <fstream>
#include <iterator>
#include <vector>

#include "protocol/field_text.h"
#include "store/database_codec.h"

namespace qs::test {

const DeviceEntry* StoredDatabase::Entry(const uint8_t* mac) const {
  for (int i = 0; i < database->count; ++i)
    if (MacEqual(database->entries[i].mac, mac)) return &database->entries[i];
  return nullptr;
}

std::string StoredDatabase::Network(const uint8_t* mac) const {
  const DeviceEntry* entry = Entry(mac);
  return entry != nullptr ? FieldText(entry->network) : "(no entry)";
}

StoredDatabase ReadStoredDatabase(const std::filesystem::path& path) {
  StoredDatabase stored;
  std::ifstream file(path, std::ios::binary);
  // A file that cannot be opened leaves both flags false and the records as constructed, so
  // lookups can still be called.
  if (!file) return stored;
  stored.exists = true;
  const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(file),
                                   std::istreambuf_iterator<char>()};
  stored.complete = DecodeDatabase(bytes, *stored.engine, *stored.database).complete;
  return stored;
}

}  // namespace qs::test
