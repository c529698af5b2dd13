// The database file's bytes and the records they stand for, both ways, without any file access:
// version, selected adapter, the eight device tables, the entries, the list layout and the sort
// settings, little-endian.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/model/records.h"
#include "store/device_database.h"

namespace qs {

struct DecodeOutcome {
  bool oldVersion = false;    // an older version: nothing was taken over
  bool countRefused = false;  // an entry count outside 1..32 was read as 0 (a complete file
                              // with a count of 0 is read without complaint)
  bool complete = false;      // every tested read got its data
};

// Takes the file's records over field by field, as far as the bytes reach: what was read before
// a fault stays. Text fields without a terminator are cut to their width, the selected adapter
// is clamped to 0..7. Only the engine's tables and selected adapter and the database are written.
DecodeOutcome DecodeDatabase(const std::vector<uint8_t>& bytes, EngineState& engine,
                             DeviceDatabase& database);

// The complete file image of the records (DatabaseFileSize(database.count) bytes).
std::vector<uint8_t> EncodeDatabase(const EngineState& engine, const DeviceDatabase& database);

// What a later run relies on, comparable byte for byte: each table's network name (first), the
// selected adapter, each table's adapter and local device MACs and its remote slots' MACs, the
// entries, the list layout and the sort settings. What a scan cycle measures is left out, so the
// image changes only when something worth saving did.
std::vector<uint8_t> EncodeLastingState(const EngineState& engine, const DeviceDatabase& database);

// Whether two lasting-state images hold the same network names; false when either is too short.
bool SameNetworkNames(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b);

}  // namespace qs
