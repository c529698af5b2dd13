// The scan cycle, the engine's heartbeat, and the engine's start and stop.
#pragma once

#include <cstdint>

#include "engine/model/records.h"

namespace qs {

bool StartMonitoring(uint16_t period, uint16_t misses, RefreshRoutine refresh, int16_t autoscan);
// Stops the scan timer and closes the adapters for good: no interface stays promiscuous.
void StopMonitoring();
void StartScanTimer();
void StopScanTimer();
void ScanTick();
void RunPhase();
void AgeDevices();
// Calls the installed refresh routine, if any, with `phase`.
void Refresh(int phase);

}  // namespace qs
