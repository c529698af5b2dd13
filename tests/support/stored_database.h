// The database file as the next run reads it, decoded by the store's own codec.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/model/records.h"
#include "store/device_database.h"

namespace qs::test {

struct StoredDatabase {
  std::unique_ptr<EngineState> engine = std::make_unique<EngineState>();
  std::unique_ptr<DeviceDatabase> database = std::make_unique<DeviceDatabase>();
  bool exists = false;
  bool complete = false;  // the file reads whole

  // The entry of this device; nullptr when there is none.
  const DeviceEntry* Entry(const uint8_t* mac) const;
  // The network stored with the device's entry, "(no entry)" without one.
  std::string Network(const uint8_t* mac) const;
};

StoredDatabase ReadStoredDatabase(const std::filesystem::path& path);

}  // namespace qs::test
