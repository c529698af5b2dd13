#include "ui/app/desktop_engine.h"

#include "adapter/adapter_link.h"
#include "engine/model/device_model.h"
#include "engine/scan_cycle.h"
#include "platform/user_notice.h"
#include "store/device_database.h"
#include "ui/engine_host/engine_host.h"
#include "ui/model/device_list_view.h"
#include "ui/model/main_page.h"

namespace qs {

void OpenEngine(EngineHost& host, UserNotice* notice) {
  host.Post([&host, notice] {
    if (notice != nullptr) SetUserNotice(notice);
    SetDeviceListView(&host.ListView());
    SetRefreshObserver([&host](int) { host.Publish(); });
    InitialiseMainPage();
    // Real adapters that cannot be opened for want of a permission: say which, and how to fix it.
    const AdapterBackend* backend = CurrentAdapterBackend();
    if (SelectedAdapter().localPresent == 0 && backend != nullptr &&
        !backend->AccessProblem().empty())
      Notice().MessageBox(nullptr, backend->AccessProblem(), "Problem Occurred",
                          NoticeIcon::Warning, NoticeButtons::Ok);
  });
}

void CloseEngine(EngineHost& host) {
  host.Stop([] {
    SaveDatabase();
    StopMonitoring();
    SetRefreshObserver(nullptr);
    SetDeviceListView(nullptr);
  });
}

}  // namespace qs
