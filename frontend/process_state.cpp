#include "frontend/process_state.h"

#include "adapter/adapter_link.h"
#include "diagnostics/trace_log_state.h"
#include "engine/engine_records.h"
#include "membership/membership_state.h"
#include "page_models/page_models.h"
#include "platform/platform_services.h"
#include "store/store_state.h"

namespace qs {

void ResetProcessState() {
  // The adapters close first: closing writes into the engine's adapter records.
  SetAdapterBackend(nullptr);
  Records().Reset();
  Membership().Reset();
  TraceLogs().Reset();
  Store().Reset();
  Pages().Reset();
  Platform().Reset();
  // The state after loading the default profile, before any database.
  ApplyProfileDefaults();
  Database().sortAscending = 1;
  Database().sortColumn = 1;
}

void MakeProcessState() {
  Records();
  Membership();
  TraceLogs();
  Store();
  Pages();
  Platform();
}

}  // namespace qs
