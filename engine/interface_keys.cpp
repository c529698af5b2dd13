#include "engine/interface_keys.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "protocol/mac_address.h"

namespace qs {

namespace {

bool SameName(const LocalAdapter& a, const LocalAdapter& b) {
  return std::strncmp(a.name, b.name, sizeof a.name) == 0;
}

// The position in `before` of the interface `now`: same MAC and name first, then the same MAC
// alone (a renamed interface); -1 when none. An interface whose MAC could not be read is found by
// its name among the others without one.
int PreviousPosition(const InterfaceSnapshot& before, const LocalAdapter& now, const bool* taken) {
  for (int pass = 0; pass < 2; ++pass) {
    for (int j = 0; j < kMaxAdapters; ++j) {
      const LocalAdapter& old = before.adapters[j];
      if (taken[j] || !MacEqual(old.mac, now.mac)) continue;
      if (!MacIsSet(now.mac) && (now.name[0] == 0 || !SameName(old, now))) continue;
      if (pass == 0 && !SameName(old, now)) continue;
      return j;
    }
  }
  return -1;
}

void CopyLocalState(LocalAdapter& to, const LocalAdapter& from) {
  to.detectMisses = from.detectMisses;
  to.localKind = from.localKind;
  to.paramsValid = from.paramsValid;
  to.localPresent = from.localPresent;
  std::memcpy(to.localMac, from.localMac, sizeof to.localMac);
}

void MoveLocalState(const InterfaceSnapshot& before) {
  EngineState& engine = Engine();
  bool taken[kMaxAdapters] = {};
  const LocalAdapter unknown{};
  for (int i = 0; i < engine.adapterCount; ++i) {
    LocalAdapter& adapter = engine.adapters[i];
    const int j = PreviousPosition(before, adapter, taken);
    if (j >= 0) taken[j] = true;
    CopyLocalState(adapter, j >= 0 ? before.adapters[j] : unknown);
  }
  // Interfaces not open now keep their name, MAC and state behind the open ones; the traffic
  // counters stay with their positions.
  int next = engine.adapterCount;
  for (int j = 0; j < kMaxAdapters && next < kMaxAdapters; ++j) {
    const LocalAdapter& old = before.adapters[j];
    if (taken[j] || (!MacIsSet(old.mac) && old.name[0] == 0)) continue;
    LocalAdapter& parked = engine.adapters[next++];
    parked.handle = -1;
    std::memcpy(parked.mac, old.mac, sizeof parked.mac);
    std::memcpy(parked.name, old.name, sizeof parked.name);
    CopyLocalState(parked, old);
  }
  for (; next < kMaxAdapters; ++next) {
    LocalAdapter& rest = engine.adapters[next];
    rest.handle = -1;
    std::memset(rest.mac, 0, sizeof rest.mac);
    std::memset(rest.name, 0, sizeof rest.name);
    CopyLocalState(rest, unknown);
  }
}

void EmptyTable(DeviceTable& table) {
  std::memset(&table, 0, sizeof table);
  std::snprintf(table.networkName, sizeof table.networkName, "%s", kPublicNetworkName);
}

// For each open adapter, the position of its table in `tables`; the rest follow in order.
std::vector<int> TableOrder(const std::vector<DeviceTable>& tables, bool* emptied) {
  const EngineState& engine = Engine();
  std::vector<int> order(kMaxAdapters, -1);
  bool taken[kMaxAdapters] = {};
  for (int i = 0; i < engine.adapterCount; ++i) {
    const uint8_t* mac = engine.adapters[i].mac;
    for (int j = 0; j < kMaxAdapters && MacIsSet(mac); ++j) {
      if (taken[j] || !MacEqual(tables[j].nicMac, mac)) continue;
      taken[j] = true;
      order[i] = j;
      break;
    }
  }
  for (int i = 0; i < engine.adapterCount; ++i) {
    if (order[i] >= 0) continue;
    // A table never used first; else the last one of an interface that is not open now.
    for (int j = 0; j < kMaxAdapters && order[i] < 0; ++j)
      if (!taken[j] && !MacIsSet(tables[j].nicMac)) order[i] = j;
    for (int j = kMaxAdapters - 1; j >= 0 && order[i] < 0; --j) {
      if (taken[j]) continue;
      order[i] = j;
      emptied[j] = true;
    }
    taken[order[i]] = true;
  }
  int next = engine.adapterCount;
  for (int j = 0; j < kMaxAdapters; ++j)
    if (!taken[j]) order[next++] = j;
  return order;
}

void MoveTables() {
  EngineState& engine = Engine();
  const std::vector<DeviceTable> tables(engine.tables, engine.tables + kMaxAdapters);
  bool emptied[kMaxAdapters] = {};
  const std::vector<int> order = TableOrder(tables, emptied);
  int selected = engine.selectedAdapter;
  for (int i = 0; i < kMaxAdapters; ++i) {
    const int j = order[i];
    engine.tables[i] = tables[j];
    if (emptied[j]) EmptyTable(engine.tables[i]);
    if (j == engine.selectedAdapter && i < engine.adapterCount) selected = i;
  }
  engine.selectedAdapter = selected;
}

}  // namespace

InterfaceSnapshot TakeInterfaceSnapshot() {
  InterfaceSnapshot snapshot;
  std::memcpy(snapshot.adapters, Engine().adapters, sizeof snapshot.adapters);
  return snapshot;
}

void KeyRecordsToInterfaces(const InterfaceSnapshot& before) {
  MoveLocalState(before);
  MoveTables();
}

}  // namespace qs
