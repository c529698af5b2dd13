/*
 * Pauses scanning while the diagnostics page is shown and deletes entries from the device
 * database. Entering keeps the token that leaving hands back, so the two work as a pair. A
 * deletion is saved at once, after the only entry has been ruled out and the loss of a stored
 * password confirmed.
 */
#include "ui/model/diagnostics_page.h"

#include "engine/model/device_model.h"
#include "platform/user_notice.h"
#include "store/device_database.h"
#include "ui/model/field_text.h"

namespace qs {

namespace {

bool g_shown = false;
int g_scanningToken = 1;  // what SetScanningEnabled returned when the page was entered

}  // namespace

void EnterDiagnosticsPage() {
  // A second entry would replace the saved token with the one for scanning that is already paused.
  if (g_shown) return;
  g_shown = true;
  g_scanningToken = SetScanningEnabled(0);
}

void LeaveDiagnosticsPage() {
  if (!g_shown) return;
  g_shown = false;
  SetScanningEnabled(g_scanningToken);
}

bool DiagnosticsPageShown() {
  return g_shown;
}

void ResetDiagnosticsPageModel() {
  g_shown = false;
  g_scanningToken = 1;
}

DeleteOutcome DeleteDeviceEntry(int position) {
  DeviceDatabase& db = Database();
  // Positions count from 1: with 3 entries, 1 to 3 are accepted, and 3 means entries[2].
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
