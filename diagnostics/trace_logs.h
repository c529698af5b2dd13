// The two trace files: "scan.log" (a snapshot per ageing pass, from diagnostics level 20) and the
// product-named memory-dump log of unusual parameter blocks (key bytes never written).
#pragma once

#include <cstdint>

#include "engine/engine_hooks.h"

namespace qs {

// Lends the engine TraceScanState and AppendMemoryDump for its trace events.
void ConnectTraceLogs();

// A snapshot into "scan.log" when the profile's diagnostics level is 20 or more.
void TraceScanState();
// Appends one snapshot of every adapter and known slot; the stream stays open with keepOpen.
void ScanTrace(bool keepOpen);
// Closes the scan log stream if it is open (the next snapshot starts a new file).
void CloseScanTrace();
// Adds a record (time line, empty line, marker and bytes, key bytes as xx) to "<product>.log",
// keeping about 20 lines with the newest record last. 1 when written, 0 when it could not be.
int AppendMemoryDump(DumpKind kind, const uint8_t* data, int length);

}  // namespace qs
