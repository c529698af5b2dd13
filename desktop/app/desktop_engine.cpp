#include "desktop/app/desktop_engine.h"

#include <memory>
#include <vector>

#include "adapter/adapter_link.h"
#include "desktop/engine_host/engine_host.h"
#include "desktop/history/device_history_reader.h"
#include "engine/model/device_model.h"
#include "engine/scan_cycle.h"
#include "history/history_query.h"
#include "history/history_recorder.h"
#include "history/history_store.h"
#include "page_models/device_list_view.h"
#include "page_models/main_page.h"
#include "platform/user_notice.h"
#include "store/device_database.h"

namespace qs {

namespace {

// The desktop program's link history while the engine runs: the recorder, and a read-only
// connection the rate history windows read through. Created and destroyed on the engine thread.
struct DesktopHistory {
  HistoryRecorder recorder;
  HistoryStore reader;

  // The device's points; nothing while the file cannot be read (it is opened again next time).
  DevicePoints Read(const MacAddress& device, int64_t sinceMs, int64_t untilMs) {
    if (!reader.IsOpen() &&
        reader.Open(kHistoryFileName, HistoryStore::Access::ReadOnly) != HistoryProblem::None)
      return std::nullopt;
    // What the recorder queued so far is in the file before it is read.
    recorder.Flush();
    return QueryDeviceHistory(reader, device, sinceMs, untilMs);
  }
};
std::unique_ptr<DesktopHistory> g_history;

}  // namespace

void OpenEngine(EngineHost& host) {
  host.Post([&host] {
    SetDeviceListView(&host.ListView());
    g_history = std::make_unique<DesktopHistory>();
    SetDeviceHistoryReader([](const MacAddress& device, int64_t sinceMs, int64_t untilMs) {
      return g_history->Read(device, sinceMs, untilMs);
    });
    SetRefreshObserver([&host](int phase) {
      if (phase == kPhaseEndOfCycle) g_history->recorder.RecordCycle();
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
    SetDeviceHistoryReader(nullptr);
    g_history.reset();
    SetDeviceListView(nullptr);
  });
}

}  // namespace qs
