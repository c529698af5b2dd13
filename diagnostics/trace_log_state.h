// The owner of the trace logs' state: the open "scan.log" stream, kept open between snapshots.
// Touched only on the engine thread.
#pragma once

#include <cstdio>

namespace qs {

struct TraceLogState {
  TraceLogState() = default;
  TraceLogState(const TraceLogState&) = delete;
  TraceLogState& operator=(const TraceLogState&) = delete;
  ~TraceLogState() { Reset(); }

  // Closes the scan log (the next snapshot starts a new file).
  void Reset();

  std::FILE* scanLog = nullptr;
};

// The process's one trace log state.
TraceLogState& TraceLogs();

}  // namespace qs
