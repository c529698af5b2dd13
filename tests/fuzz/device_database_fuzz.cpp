// Decodes arbitrary bytes as a database file image, then encodes what was read and decodes that
// again: no file access per input.
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "store/database_codec.h"

namespace {

void CheckDecoded(const qs::EngineState& engine, const qs::DeviceDatabase& db) {
  if (db.count < 0 || db.count > qs::kMaxStoredEntries) __builtin_trap();
  if (engine.selectedAdapter < 0 || engine.selectedAdapter >= qs::kMaxAdapters) __builtin_trap();
  for (int i = 0; i < db.count; ++i) {
    const qs::DeviceEntry& e = db.entries[i];
    if (!std::memchr(e.name, 0, sizeof e.name) || !std::memchr(e.password, 0, sizeof e.password) ||
        !std::memchr(e.network, 0, sizeof e.network))
      __builtin_trap();
  }
  for (const qs::DeviceTable& table : engine.tables)
    if (!std::memchr(table.networkName, 0, sizeof table.networkName)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The records are large; kept off the stack.
  auto engine = std::make_unique<qs::EngineState>();
  auto db = std::make_unique<qs::DeviceDatabase>();
  const qs::DecodeOutcome outcome =
      qs::DecodeDatabase(std::vector<uint8_t>(data, data + size), *engine, *db);
  CheckDecoded(*engine, *db);
  if (outcome.oldVersion || db->count == 0) return 0;

  // What was read encodes as a complete image and decodes back to the same records.
  const std::vector<uint8_t> image = qs::EncodeDatabase(*engine, *db);
  if (image.size() != qs::DatabaseFileSize(db->count)) __builtin_trap();
  auto engineAgain = std::make_unique<qs::EngineState>();
  auto dbAgain = std::make_unique<qs::DeviceDatabase>();
  const qs::DecodeOutcome again = qs::DecodeDatabase(image, *engineAgain, *dbAgain);
  if (!again.complete || again.countRefused || dbAgain->count != db->count ||
      std::memcmp(dbAgain->entries, db->entries,
                  sizeof(qs::DeviceEntry) * static_cast<size_t>(db->count)) != 0 ||
      std::memcmp(engineAgain->tables, engine->tables, sizeof engine->tables) != 0 ||
      qs::EncodeDatabase(*engineAgain, *dbAgain) != image)
    __builtin_trap();
  return 0;
}
