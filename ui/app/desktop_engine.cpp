#include "ui/app/desktop_engine.h"

#include <memory>

#include "adapter/adapter_link.h"
#include "engine/model/device_model.h"
#include "engine/scan_cycle.h"
#include "history/history_recorder.h"
#include "platform/user_notice.h"
#include "store/device_database.h"
#include "ui/engine_host/engine_host.h"
#include "ui/model/device_list_view.h"
#include "ui/model/main_page.h"

namespace qs {

namespace {
// Records the link history while the engine runs; created and destroyed on the engine thread.
std::unique_ptr<HistoryRecorder> g_recorder;
}  // namespace

void OpenEngine(EngineHost& host, UserNotice* notice) {
  host.Post([&host, notice] {
    if (notice != nullptr) SetUserNotice(notice);
    SetDeviceListView(&host.ListView());
    g_recorder = std::make_unique<HistoryRecorder>();
    SetRefreshObserver([&host](int phase) {
      if (phase == 7) g_recorder->RecordCycle();
      host.Publish();
    });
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
    g_recorder.reset();
    SetDeviceListView(nullptr);
  });
}

}  // namespace qs
