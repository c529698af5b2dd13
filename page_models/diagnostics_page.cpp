#include "page_models/diagnostics_page.h"

#include "engine/model/device_model.h"
#include "page_models/page_models.h"
#include "platform/user_notice.h"
#include "protocol/field_text.h"
#include "store/device_database.h"

namespace qs {

void EnterDiagnosticsPage() {
  DiagnosticsPageModel& page = Pages().diagnostics;
  if (page.shown) return;
  page.shown = true;
  page.scanningToken = SetScanningEnabled(0);
}

void LeaveDiagnosticsPage() {
  DiagnosticsPageModel& page = Pages().diagnostics;
  if (!page.shown) return;
  page.shown = false;
  SetScanningEnabled(page.scanningToken);
}

bool DiagnosticsPageShown() {
  return Pages().diagnostics.shown;
}

void ResetDiagnosticsPageModel() {
  Pages().diagnostics = DiagnosticsPageModel{};
}

DeleteOutcome DeleteDeviceEntry(int position) {
  DeviceDatabase& db = Database();
  if (position < 1 || position > db.count) return DeleteOutcome::NoEntry;
  if (db.count == 1) {
    Notice().MessageBox(nullptr, kOnlyEntryText, "Attention!", NoticeIcon::Warning,
                        NoticeButtons::Ok);
    return DeleteOutcome::OnlyEntry;
  }
  const DeviceEntry& entry = db.entries[position - 1];
  if (!FieldText(entry.password).empty() &&
      Notice().MessageBox(nullptr,
                          "A Password for this device has been entered. \nAre you sure you want "
                          "to delete it?",
                          "Attention!", NoticeIcon::Warning,
                          NoticeButtons::YesNo) != NoticeAnswer::Yes)
    return DeleteOutcome::Declined;
  DeleteEntry(position);
  SaveDatabase();
  return DeleteOutcome::Deleted;
}

DeleteOutcome DeleteSelectedDevice(const std::string& macText) {
  if (macText.empty()) return DeleteOutcome::NoEntry;
  return DeleteDeviceEntry(FindEntryByMacText(macText.c_str()));
}

}  // namespace qs
