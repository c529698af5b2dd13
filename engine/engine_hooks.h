// The routines the layers above lend the engine for events it reports upward: a trace snapshot
// after every ageing pass, an unusual parameter block to dump, and a restart that found no local
// device (the device list then empties). Installed once at start-up, as the refresh routine is;
// an event whose routine is unset is ignored.
#pragma once

#include <cstdint>
#include <functional>

namespace qs {

enum DumpKind { kDumpEeprom = 0, kDumpRam = 1, kDumpSetnek = 2 };

struct TraceHooks {
  std::function<void()> scanState;
  std::function<void(DumpKind kind, const uint8_t* block, int length)> memoryDump;
};

void SetTraceHooks(TraceHooks hooks);
void SetNoLocalDeviceHook(std::function<void()> hook);

void ReportScanState();
void ReportMemoryDump(DumpKind kind, const uint8_t* block, int length);
void ReportNoLocalDevice();

}  // namespace qs
