#include "frontend/process_state.h"

#include "adapter/adapter_link.h"
#include "diagnostics/trace_logs.h"
#include "engine/model/device_model.h"
#include "platform/clock.h"
#include "platform/timer.h"
#include "platform/user_notice.h"
#include "security/progress.h"
#include "store/branding_profile.h"
#include "store/device_database.h"
#include "store/vendor_prefix_list.h"
#include "ui/model/device_list_view.h"
#include "ui/model/diagnostics_page.h"
#include "ui/model/main_page.h"

namespace qs {

void ResetProcessState() {
  // The engine's records and what hangs off them.
  SetAdapterBackend(nullptr);
  ResetEngineState();
  SetProgressWindow(nullptr);
  CloseScanTrace();
  // The store: the state after loading the default profile, before any database.
  ApplyProfileDefaults();
  ResetDatabaseState();
  Database().sortAscending = 1;
  Database().sortColumn = 1;
  SetDatabaseWriter(nullptr);
  ClearVendorPrefixList();
  // The page models (the list view also carries the database's list hooks).
  SetDeviceListView(nullptr);
  ResetMainPageModel();
  ResetDiagnosticsPageModel();
  // The platform services.
  SetUserNotice(nullptr);
  SetClock(nullptr);
  SetTimerService(nullptr);
  DefaultTickLoop().StopAll();
}

}  // namespace qs
