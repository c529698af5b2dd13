/*
 * Drives the Main page through one refresh routine that the scan cycle calls back with a phase
 * number. StartEngine hands RefreshMainPage to StartMonitoring, so a scan and the page's
 * initialisation feed the same path: label texts, entries for new devices, adapter changes, list
 * synchronisation, then the observer. The page's state lives in Pages().main, the adapter
 * selection in Engine(). Whoever refills the local-device list during a refresh must select the
 * adapter again, because its row may have moved or gone.
 */
#include "page_models/main_page.h"

#include <ctime>

#include "adapter/adapter_link.h"
#include "engine/family_driver.h"
#include "engine/model/device_model.h"
#include "engine/scan_cycle.h"
#include "page_models/adapter_changes.h"
#include "page_models/device_list.h"
#include "page_models/device_naming.h"
#include "page_models/device_rows.h"
#include "page_models/device_sort.h"
#include "page_models/device_sync.h"
#include "page_models/local_device_rows.h"
#include "page_models/main_page_texts.h"
#include "page_models/page_models.h"
#include "page_models/quality_grade.h"
#include "page_models/rate_trend.h"
#include "platform/clock.h"
#include "platform/user_notice.h"
#include "store/av_device_entries.h"
#include "store/branding_profile.h"
#include "store/device_database.h"
#include "store/vendor_prefix_list.h"

namespace qs {

namespace {
bool StartEngine() {
  const BrandingProfile& profile = Profile();
  return StartMonitoring(static_cast<uint16_t>(profile.scanPeriod), 3, RefreshMainPage,
                         profile.autoScan);
}
}  // namespace

void SetRefreshObserver(RefreshRoutine observer) {
  Pages().main.observer = std::move(observer);
}

void RefreshMainPage(int phase) {
  UpdateStatusTexts(phase);
  NameNewDevices();
  NoteAvStations(static_cast<int64_t>(std::time(nullptr)));
  if (DetectAdapterChanges()) {
    // A change alone is not an error: the message appears only when the selected adapter is left
    // without a local device of either family.
    if (LocalDriver(Engine().selectedAdapter) == nullptr)
      Notice().MessageBox(nullptr, "HomePlug Adapter NOT DETECTED", "Problem Occurred",
                          NoticeIcon::Error, NoticeButtons::Ok);
    FillLocalDeviceList();
    // If the selected row is gone this passes -1, which SelectLocalAdapter takes as row 0, so the
    // selection falls back to the first local device.
    SelectLocalAdapter(LocalListSelectedRow());
    ResetDeviceList();
  }
  // A local device of another family that comes or goes changes the local-device list only.
  if (DetectLocalDeviceChanges()) {
    FillLocalDeviceList();
    SelectLocalAdapter(LocalListSelectedRow());
  }
  SyncDeviceList();
  if (phase == kPhaseEndOfCycle) {
    RecordRateTrendSamples(CurrentClock().NowMs());
    // Once a cycle at most: a program ended by force loses no more than this cycle's findings.
    SaveDatabaseIfChanged();
  }
  // Runs last, so the observer finds texts and lists already brought up to date for this phase.
  if (Pages().main.observer) Pages().main.observer(phase);
}

bool StartScan() {
  Engine().scanRequested = 1;
  ResetDeviceList();
  bool found = StartEngine();
  if (!found) {
    Notice().MessageBox(nullptr,
                        "The HomePlug Adapter was not detected.\nPlease check your computer "
                        "cables.",
                        "HomePlug Adapter NOT DETECTED", NoticeIcon::Error, NoticeButtons::Ok);
    CloseAllAdapters();
  }
  FillLocalDeviceList();
  ResetDeviceList();
  if (!found) {
    // No timer runs now, so no refresh would replace the last connection and count.
    UpdateConnectionText();
    // 7 is not below 3, so the state reads as autoscan on or off instead of " Scanning...".
    UpdateStatusTexts(7);
  }
  return found;
}

void ActivateMainPage() {
  StartScanTimer();
  if (Profile().autoScan == 0) StartScan();
}

void LeaveMainPage() {
  SaveDatabase();
}

void InitialiseMainPage() {
  ConnectDeviceList();
  const BrandingProfile& profile = Profile();
  LoadVendorPrefixList();
  SelectQualityTable(profile.qualityStyle);
  SetUpDeviceList();
  LoadDatabase();
  ResetDeviceList();
  StartEngine();
  SetScanningEnabled(profile.autoScan);
  if (profile.autoScan == 0) StartScan();
  SelectLocalAdapter(LocalListSelectedRow());
  RefreshMainPage(5);
}

void ResetMainPageModel() {
  // Replaces the Main page's part only; the Diagnostics page's state and the installed list view
  // stay.
  Pages().main = MainPageModel{};
}

}  // namespace qs
