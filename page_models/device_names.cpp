/*
 * Carries a rename from the start of label editing to the saved entry, and keeps the current
 * database entry for the password dialog. The page model holds the device's MAC and the scanning
 * token between BeginRename and EndRename, so the two calls belong in pairs.
 */
#include "page_models/device_names.h"

#include "engine/model/device_model.h"
#include "page_models/device_rows.h"
#include "page_models/page_models.h"
#include "platform/user_notice.h"
#include "store/device_database.h"
#include "store/device_entries.h"

namespace qs {

void AskToSelectDevice(NoticeOwner owner) {
  Notice().MessageBox(owner, "Please select a device first by clicking on it.", "Attention!",
                      NoticeIcon::Warning, NoticeButtons::Ok);
}

void AskForAnotherName(NoticeOwner owner) {
  Notice().MessageBox(owner, kAnotherNameText, "Attention!", NoticeIcon::Warning,
                      NoticeButtons::Ok);
}

int CurrentDatabaseEntry() {
  return Pages().main.currentEntry;
}
void SetCurrentDatabaseEntry(int position) {
  Pages().main.currentEntry = position;
}

bool RenameDevice(const uint8_t* mac, const std::string& name) {
  switch (RenameDeviceEntry(mac, name)) {
    case RenameOutcome::NameTaken:
      AskForAnotherName(nullptr);
      return false;
    case RenameOutcome::NoEntry:
      AskToSelectDevice(nullptr);
      return false;
    case RenameOutcome::Renamed:
      break;
  }
  SaveDatabase();
  // The row is filled from the entry, not from `name`, so it shows the text as stored after
  // cutting.
  RefreshDeviceRow(mac);
  return true;
}

bool SetDeviceName(const std::string& name) {
  return RenameDevice(Pages().main.renamedDevice.data(), name);
}

void BeginRename() {
  Pages().main.renameToken = SetScanningEnabled(0);
  const DeviceRow* row = SelectedRow();
  // A copy of the MAC is kept, so the rename still meets this device if rows move meanwhile.
  Pages().main.renamedDevice = row != nullptr ? row->mac : MacAddress{};
}

bool EndRename(const std::string& editedText, bool cancelled) {
  // Comes before the cancel check, so a cancelled edit restores scanning too.
  SetScanningEnabled(Pages().main.renameToken);
  if (cancelled) return false;
  return SetDeviceName(editedText);
}

}  // namespace qs
