#include "engine/engine_hooks.h"

#include <utility>

namespace qs {

namespace {
struct Hooks {
  TraceHooks trace;
  std::function<void()> noLocalDevice;
};
Hooks& Installed() {
  static Hooks hooks;
  return hooks;
}
}  // namespace

void SetTraceHooks(TraceHooks hooks) {
  Installed().trace = std::move(hooks);
}

void SetNoLocalDeviceHook(std::function<void()> hook) {
  Installed().noLocalDevice = std::move(hook);
}

void ReportScanState() {
  if (Installed().trace.scanState) Installed().trace.scanState();
}

void ReportMemoryDump(DumpKind kind, const uint8_t* block, int length) {
  if (Installed().trace.memoryDump) Installed().trace.memoryDump(kind, block, length);
}

void ReportNoLocalDevice() {
  if (Installed().noLocalDevice) Installed().noLocalDevice();
}

}  // namespace qs
