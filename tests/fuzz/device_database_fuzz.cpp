// Loads arbitrary bytes as the device database file, then saves and reloads what was read.
#include <unistd.h>

#include <cassert>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "engine/model/device_model.h"
#include "platform/user_notice.h"
#include "store/branding_profile.h"
#include "store/device_database.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

void Prepare() {
  static bool ready = false;
  if (ready) return;
  ready = true;
  qs::fuzz::EnterScratchDirectory("database");
  std::snprintf(qs::Profile().productName, sizeof qs::Profile().productName, "Fuzz");
}

void CheckLoaded() {
  const qs::DeviceDatabase& db = qs::Database();
  if (db.count < 0 || db.count > qs::kMaxStoredEntries) __builtin_trap();
  const int selected = qs::Engine().selectedAdapter;
  if (selected < 0 || selected >= qs::kMaxAdapters) __builtin_trap();
  for (int i = 0; i < db.count; ++i) {
    const qs::DeviceEntry& e = db.entries[i];
    if (!std::memchr(e.name, 0, sizeof e.name) || !std::memchr(e.password, 0, sizeof e.password) ||
        !std::memchr(e.network, 0, sizeof e.network))
      __builtin_trap();
  }
  for (const qs::DeviceTable& table : qs::Engine().tables)
    if (!std::memchr(table.networkName, 0, sizeof table.networkName)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Prepare();
  const std::string name = qs::DatabaseFileName();
  {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  qs::ResetDatabaseState();
  qs::ResetEngineState();
  qs::LoadDatabase();
  CheckLoaded();

  // What was loaded saves as a complete file and loads back to the same entries.
  qs::SaveDatabase();
  const qs::DeviceDatabase saved = qs::Database();
  if (saved.count > 0) {
    if (std::filesystem::file_size(name) != qs::DatabaseFileSize(saved.count)) __builtin_trap();
    qs::LoadDatabase();
    CheckLoaded();
    if (qs::Database().count != saved.count ||
        std::memcmp(qs::Database().entries, saved.entries,
                    sizeof(qs::DeviceEntry) * static_cast<size_t>(saved.count)) != 0)
      __builtin_trap();
  }
  std::filesystem::remove(name + ".bad");
  return 0;
}
