// Engine restart and local-device detection. The receive screening recognises the local device's
// replies; this file sends the requests, counts the answers and copies the result into the tables.
#include "engine/detection.h"

#include <cstring>

#include "adapter/adapter_link.h"
#include "engine/av_poll.h"
#include "engine/engine_hooks.h"
#include "engine/frames.h"
#include "engine/interface_keys.h"
#include "engine/model/av_stations.h"
#include "engine/model/device_model.h"
#include "engine/receive_path.h"
#include "engine/replies.h"
#include "platform/clock.h"

namespace qs {

namespace {
constexpr int kDetectAttempts = 3;
constexpr uint32_t kFirstWaitMs = 50;
constexpr uint32_t kWaitStepMs = 100;
constexpr uint8_t kMissesBeforeForget = 3;
constexpr uint32_t kDrainMs = 100;
}  // namespace

bool DetectLocalDevices() {
  EngineState& engine = Engine();
  engine.highSpeed = 0;
  bool any = false;
  for (int i = 0; i < engine.adapterCount; ++i) {
    LocalAdapter& adapter = engine.adapters[i];
    bool answered = false;
    for (int j = 0; j < kDetectAttempts && !answered; ++j) {
      // Once the local device's MAC is known the request goes out from it, so that the reply
      // carries that MAC as both destination and source.
      const uint8_t* source = MacIsSet(adapter.localMac) ? adapter.localMac : adapter.mac;
      SendNetworkStatsRequest(i, source, kBroadcastMac);
      answered = WaitLocalReply(i, kFirstWaitMs + kWaitStepMs * j);
    }
    if (answered) {
      adapter.detectMisses = 1;
    } else if (adapter.detectMisses == kMissesBeforeForget) {
      adapter.detectMisses = 0;
      adapter.localPresent = 0;
    } else {
      adapter.detectMisses += 1;
    }
    if (adapter.localPresent) any = true;
  }
  return any;
}

bool DrainReplies() {
  uint32_t start = TickCount();
  bool result = false;
  do {
    Sleep(1);
    result = ProcessReplies();
  } while (TickCount() - start < kDrainMs);
  return result;
}

bool DetectHighSpeedDevices() {
  EngineState& engine = Engine();
  int remembered = engine.selectedAdapter;
  bool found = false;
  for (int i = 0; i < engine.adapterCount; ++i) {
    // The version reply of a local device lands on the selected adapter's records.
    engine.selectedAdapter = i;
    engine.localVersionSeen = 0;
    SendVersionRequest();
    DrainReplies();
    if (!engine.localVersionSeen) continue;
    if (i == remembered) engine.highSpeed = 1;
    SendIdentifyRequest();
    DrainReplies();
    LocalAdapter& adapter = engine.adapters[i];
    adapter.paramsValid = 1;
    adapter.localPresent = 1;
    adapter.localKind = kKindHighSpeed;
    found = true;
  }
  engine.selectedAdapter = remembered;
  return found;
}

bool RestartEngine() {
  EngineState& engine = Engine();
  const InterfaceSnapshot before = TakeInterfaceSnapshot();
  CloseAllAdapters();
  OpenAllAdapters();
  KeyRecordsToInterfaces(before);
  RestartAvCycle();
  for (LocalAdapter& adapter : engine.adapters) adapter.localPresent = 0;
  engine.highSpeed = 0;

  bool found = DetectLocalDevices();
  if (DetectHighSpeedDevices()) found = true;
  // An AV local device alone keeps the engine running: one the AV poll still holds present, or
  // else one that answers now.
  if (!found && (AnyAvLocalDevicePresent() || DetectAvLocalDevices())) found = true;

  for (int i = 0; i < engine.adapterCount; ++i) {
    const LocalAdapter& adapter = engine.adapters[i];
    DeviceTable& table = engine.tables[i];
    std::memcpy(table.nicMac, adapter.mac, sizeof table.nicMac);
    table.localPresent = adapter.localPresent;
    if (adapter.localPresent) {
      table.localKind = adapter.localKind;
      std::memcpy(table.localMac, adapter.localMac, sizeof table.localMac);
    }
  }
  if (!found) ReportNoLocalDevice();
  return found;
}

}  // namespace qs
