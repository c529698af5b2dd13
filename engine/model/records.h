// The engine's picture of the powerline network: host adapters, their local devices, the remote
// devices heard through them and their link rates. DeviceTable, RemoteDevice and RateStats have
// fixed byte layouts because the device database stores the eight tables raw.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <functional>

#include "adapter/host_adapter.h"
#include "protocol/frame_layout.h"
#include "protocol/mac_address.h"

namespace qs {

static_assert(std::endian::native == std::endian::little,
              "the stored records are little-endian images of memory");

constexpr int kMaxAdapters = kMaxOpenAdapters;
constexpr int kRemoteSlots = 32;
constexpr int kParamBlockSize = static_cast<int>(kParamBlockLength);

// Kind codes of a local device (low 7 bits of its statistics reply) and of a remote device.
constexpr int kKindHighSpeed = 2;
constexpr int kRemoteKindPolled = 1;

// The network name of a table that holds no other: the public network.
constexpr char kPublicNetworkName[] = "HomePlug";

struct RateStats {
  uint32_t fails;
  uint32_t drops;
  double current;  // Mbps; 0 means no rate known
  double lowest;
  double highest;
  uint8_t changed;  // the latest sample moved `current` by more than 0.02 Mbps
  uint8_t padding[7];
};
static_assert(sizeof(RateStats) == 40);
static_assert(offsetof(RateStats, current) == 8);
static_assert(offsetof(RateStats, lowest) == 16);
static_assert(offsetof(RateStats, highest) == 24);
static_assert(offsetof(RateStats, changed) == 32);

struct RemoteDevice {
  int32_t present;
  uint8_t mac[6];  // all zero marks a free slot
  uint8_t reserved[50];
  int8_t missesLeft;
  uint8_t padding1[3];
  int32_t kind;  // 0 never seen, 1 answered the poll, 2 answered the High Speed version request
  char infoText1[80];
  char infoText2[80];
  char versionText[80];
  int32_t sent;
  int32_t misses;
  uint8_t kindChanged;
  uint8_t padding2[3];
  RateStats stats;
};
static_assert(sizeof(RemoteDevice) == 360);
static_assert(offsetof(RemoteDevice, mac) == 4);
static_assert(offsetof(RemoteDevice, missesLeft) == 60);
static_assert(offsetof(RemoteDevice, kind) == 64);
static_assert(offsetof(RemoteDevice, infoText1) == 68);
static_assert(offsetof(RemoteDevice, infoText2) == 148);
static_assert(offsetof(RemoteDevice, versionText) == 228);
static_assert(offsetof(RemoteDevice, sent) == 308);
static_assert(offsetof(RemoteDevice, misses) == 312);
static_assert(offsetof(RemoteDevice, kindChanged) == 316);
static_assert(offsetof(RemoteDevice, stats) == 320);

struct DeviceTable {
  uint8_t nicMac[6];
  char networkName[26];  // at most 24 characters; "HomePlug" is the public network
  int32_t localPresent;
  int32_t localKind;
  uint8_t localMac[6];
  uint8_t reserved1[26];
  RemoteDevice devices[kRemoteSlots];
  RateStats localStats;
  int32_t presentCount;
  uint8_t reserved2[4];
};
static_assert(sizeof(DeviceTable) == 11640);
static_assert(offsetof(DeviceTable, networkName) == 6);
static_assert(offsetof(DeviceTable, localPresent) == 32);
static_assert(offsetof(DeviceTable, localKind) == 36);
static_assert(offsetof(DeviceTable, localMac) == 40);
static_assert(offsetof(DeviceTable, devices) == 72);
static_assert(offsetof(DeviceTable, localStats) == 11592);
static_assert(offsetof(DeviceTable, presentCount) == 11632);

// One host network adapter: what the adapter layer fills in when it opens it, and what detection
// learns about its local device. In memory only.
struct LocalAdapter : HostAdapter {
  uint8_t detectMisses;
  int32_t localKind;
  int32_t paramsValid;  // never cleared while the program runs
  uint8_t localMac[6];  // survives engine restarts
  int32_t localPresent;
};

// The scan cycle's phases: 1 to 5 send requests and leave at once, 6 collects replies, 7 ends the
// cycle, 0 pauses. The refresh routine hears each phase; a cycle's results are complete at its end.
constexpr int kPhaseEndOfCycle = 7;
using RefreshRoutine = std::function<void(int phase)>;

struct EngineState {
  LocalAdapter adapters[kMaxAdapters];
  int32_t adapterCount;
  DeviceTable tables[kMaxAdapters];
  int32_t selectedAdapter;
  int32_t highSpeed;
  int8_t missesTillDrop;
  int32_t scanPeriod;
  RefreshRoutine refreshCallback;
  int32_t scanPaused;
  int32_t scanRequested;
  int32_t scanPhase;
  int32_t phaseTicks;
  int32_t timerId;
  uint8_t paramBlock[kParamBlockSize];
  uint8_t localVersionSeen;
  char localVersionText[40];
  char localInfoText1[80];
  char localInfoText2[80];
  int32_t localReplySeen;
};

// The one process-wide engine state.
EngineState& Engine();

// Puts the engine state back to its program-start value: all zero, missesTillDrop 3.
void ResetEngineState();

}  // namespace qs
