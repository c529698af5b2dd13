/*
 * Pauses scanning while the page is shown and deletes device entries on request. The page model
 * keeps the shown flag and the token that restores scanning. Deletion runs its checks first and
 * touches the database only after all have passed.
 */
#include "page_models/diagnostics_page.h"

#include "engine/model/device_model.h"
#include "page_models/page_models.h"
#include "platform/user_notice.h"
#include "protocol/mac_text.h"
#include "store/device_database.h"
#include "store/device_entries.h"

namespace qs {

void EnterDiagnosticsPage() {
  DiagnosticsPageModel& page = Pages().diagnostics;
  // A repeated call would otherwise replace the token with one taken while scanning was already
  // paused.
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

DeleteOutcome DeleteDevice(const uint8_t* mac) {
  const std::optional<DeviceEntryFacts> entry = FindDeviceEntry(mac);
  if (!entry) return DeleteOutcome::NoEntry;
  // Checked before the password question, so the user is not asked to confirm a deletion that
  // would then be refused.
  if (!EntryRemovalKept(mac)) {
    Notice().MessageBox(nullptr, kOnlyEntryText, "Attention!", NoticeIcon::Warning,
                        NoticeButtons::Ok);
    return DeleteOutcome::OnlyEntry;
  }
  if (!entry->password.empty() &&
      Notice().MessageBox(nullptr, kDeleteWithPasswordText, "Attention!", NoticeIcon::Warning,
                          NoticeButtons::YesNo) != NoticeAnswer::Yes)
    return DeleteOutcome::Declined;
  RemoveDeviceEntry(mac);
  SaveDatabase();
  return DeleteOutcome::Deleted;
}

DeleteOutcome DeleteSelectedDevice(const std::string& macText) {
  MacAddress mac{};
  // Text that does not parse as a MAC ends as NoEntry, without a message.
  if (!ParseMacText(macText, mac.data())) return DeleteOutcome::NoEntry;
  return DeleteDevice(mac.data());
}

}  // namespace qs
