// The scan cycle: a periodic timer that processes replies, sends the requests of the current phase
// (and those of the AV poll beside it) and, once per cycle, ages the remote devices, restarts the
// engine and refreshes the front end.
#include "engine/scan_cycle.h"

#include <algorithm>

#include "adapter/adapter_link.h"
#include "engine/av_poll.h"
#include "engine/detection.h"
#include "engine/engine_hooks.h"
#include "engine/frames.h"
#include "engine/model/av_stations.h"
#include "engine/model/device_model.h"
#include "engine/replies.h"
#include "platform/timer.h"

namespace qs {

namespace {

constexpr int kMinMisses = 1;
constexpr int kMaxMisses = 10;

void LeavePhase() {
  EngineState& engine = Engine();
  engine.phaseTicks = 0;
  engine.scanPhase += 1;
}

}  // namespace

void Refresh(int phase) {
  const RefreshRoutine& refresh = Engine().refreshCallback;
  if (refresh) refresh(phase);
}

void RunPhase() {
  EngineState& engine = Engine();
  LocalAdapter& adapter = SelectedAdapter();
  if (!adapter.localPresent) {
    // Without a 1.0 local device each phase waits its ticks out. Beside an AV local device the
    // phases that send pass at once, so the AV poll keeps the pace a 1.0 network has.
    if (AnyAvLocalDevicePresent() && engine.scanPhase >= 1 && engine.scanPhase < 6) LeavePhase();
    return;
  }
  switch (engine.scanPhase) {
    case 1:
      if (!engine.highSpeed)
        ReadParamsIfLocal(adapter.paramsValid ? kParamSelectorEeprom : kParamSelectorRam);
      PollAll();
      Refresh(1);
      LeavePhase();
      break;
    case 2:
      PollEach(engine.selectedAdapter);
      LeavePhase();
      break;
    case 3:
      SendNetworkStatsRequest(engine.selectedAdapter, adapter.mac, kBroadcastMac);
      // On the High Speed path that was the vendor statistics request: take its reply now.
      if (engine.highSpeed) ProcessReplies();
      LeavePhase();
      break;
    case 4:
      SendVersionRequest();
      if (!engine.highSpeed && adapter.paramsValid) ReadParamsIfLocal(kParamSelectorEeprom);
      LeavePhase();
      break;
    case 5:
      if (!engine.highSpeed) ReadParamsIfLocal(kParamSelectorRam);
      LeavePhase();
      break;
    default:
      break;
  }
}

void AgeDevices() {
  ReportScanState();
  EngineState& engine = Engine();
  DeviceTable& table = SelectedTable();
  table.presentCount = 0;
  for (RemoteDevice& slot : table.devices) {
    if (!slot.present) continue;
    table.presentCount += 1;
    slot.missesLeft = static_cast<int8_t>(std::max(slot.missesLeft - 1, 0));
    if (slot.missesLeft != 0) continue;
    slot.stats.current = 0.0;
    slot.misses += engine.missesTillDrop;
    slot.present = 0;
    if (table.presentCount > 0) table.presentCount -= 1;
  }
}

void ScanTick() {
  EngineState& engine = Engine();
  if (engine.scanPaused && !engine.scanRequested) return;
  ProcessReplies();
  engine.phaseTicks += 1;
  if (engine.phaseTicks == engine.scanPeriod) {
    engine.scanPhase += 1;
    engine.phaseTicks = 0;
  }
  if (engine.scanPhase == kPhaseEndOfCycle) {
    AgeDevices();
    AgeAvNetworks();
    RestartEngine();
    Refresh(kPhaseEndOfCycle);
    engine.phaseTicks = 0;
    engine.scanPhase = 0;
    engine.scanRequested = 0;
  }
  AvPollTick();
  RunPhase();
  // What the tick sent goes out now, not at the next tick's first receive.
  FlushSends();
}

void StopScanTimer() {
  // timerId keeps its value; the next StartScanTimer replaces it.
  if (Engine().timerId != 0) Timers().StopTimer(Engine().timerId);
}

void StartScanTimer() {
  EngineState& engine = Engine();
  engine.phaseTicks = 0;
  engine.scanPhase = 1;
  StopScanTimer();
  uint32_t interval = static_cast<uint32_t>(engine.scanPeriod) * 10 / 7;
  engine.timerId = Timers().StartTimer(interval, ScanTick);
}

void StopMonitoring() {
  StopScanTimer();
  ReleaseAllAdapters();
}

bool StartMonitoring(uint16_t period, uint16_t misses, RefreshRoutine refresh, int16_t autoscan) {
  StopMonitoring();
  bool found = RestartEngine();
  EngineState& engine = Engine();
  // A period of 0 (a profile value that is a multiple of 65536 hands over 0) would never end a
  // waiting phase and stall the cycle for good; the period is at least 1.
  engine.scanPeriod = std::max<int32_t>(period, 1);
  engine.missesTillDrop = static_cast<int8_t>(std::clamp<int>(misses, kMinMisses, kMaxMisses));
  engine.refreshCallback = std::move(refresh);
  SetScanningEnabled(autoscan != 0 ? 1 : 0);
  if (found) StartScanTimer();
  return found;
}

}  // namespace qs
