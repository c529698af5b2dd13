// The two trace files: "scan.log" (a snapshot per ageing pass, from diagnostics level 20) and the
// product-named memory-dump log of unusual parameter blocks (key bytes never written).
#pragma once

#include <cstdint>

namespace qs {

enum DumpKind { kDumpEeprom = 0, kDumpRam = 1, kDumpSetnek = 2 };

void TraceScanState();
void ScanTrace(bool keepOpen);
// Closes the scan log stream if it is open (the next snapshot starts a new file).
void CloseScanTrace();
int AppendMemoryDump(DumpKind kind, const uint8_t* data, int length);

}  // namespace qs
