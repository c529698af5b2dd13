/*
 * Closes the shared scan log and clears its pointer, so repeating is harmless.
 */
#include "diagnostics/trace_log_state.h"

namespace qs {

void TraceLogState::Reset() {
  if (scanLog == nullptr) return;
  std::fclose(scanLog);
  scanLog = nullptr;
}

TraceLogState& TraceLogs() {
  static TraceLogState state;
  return state;
}

}  // namespace qs
