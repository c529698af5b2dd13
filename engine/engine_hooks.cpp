/*
 * Stores the routines lent by the layers above in the engine's records and calls them when the
 * engine reports an event.
 */
#include "engine/engine_hooks.h"

#include <utility>

#include "engine/engine_records.h"

namespace qs {

// Replaces both trace routines together, so a member left empty in `hooks` switches that event
// off.
void SetTraceHooks(TraceHooks hooks) {
  Records().trace = std::move(hooks);
}

void SetNoLocalDeviceHook(std::function<void()> hook) {
  Records().noLocalDevice = std::move(hook);
}

void ReportScanState() {
  if (Records().trace.scanState) Records().trace.scanState();
}

void ReportMemoryDump(DumpKind kind, const uint8_t* block, int length) {
  if (Records().trace.memoryDump) Records().trace.memoryDump(kind, block, length);
}

void ReportNoLocalDevice() {
  if (Records().noLocalDevice) Records().noLocalDevice();
}

}  // namespace qs
