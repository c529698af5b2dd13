#include "page_models/device_names.h"

#include "engine/model/device_model.h"
#include "page_models/av_device_rows.h"
#include "page_models/device_rows.h"
#include "page_models/page_models.h"
#include "platform/user_notice.h"
#include "protocol/field_text.h"
#include "store/av_device_entries.h"
#include "store/device_database.h"

namespace qs {

namespace {
void AskForAnotherName() {
  Notice().MessageBox(nullptr, "Please enter another name.", "Attention!", NoticeIcon::Warning,
                      NoticeButtons::Ok);
}
}  // namespace

void AskToSelectDevice(NoticeOwner owner) {
  Notice().MessageBox(owner, "Please select a device first by clicking on it.", "Attention!",
                      NoticeIcon::Warning, NoticeButtons::Ok);
}

int CurrentDatabaseEntry() {
  return Pages().main.currentEntry;
}
void SetCurrentDatabaseEntry(int position) {
  Pages().main.currentEntry = position;
  Pages().main.currentAvDevice.reset();
}

bool SetDeviceName(const std::string& name) {
  const std::string kept = name.substr(0, 31);
  // Names are unique across the HomePlug 1.0 and the AV entries.
  if (kept.empty() || DeviceNameTaken(kept)) {
    AskForAnotherName();
    return false;
  }
  if (const std::optional<MacAddress> av = Pages().main.currentAvDevice) {
    if (!RenameAvEntry(av->data(), kept)) {
      AskToSelectDevice(nullptr);
      return false;
    }
    SaveDatabase();
    RefreshAvDeviceRow(av->data());
    return true;
  }
  DeviceDatabase& db = Database();
  const int position = Pages().main.currentEntry;
  if (position < 1 || position > db.count) {
    AskToSelectDevice(nullptr);
    return false;
  }
  SetFieldText(db.entries[position - 1].name, kept, 31);
  SaveDatabase();
  SetSelectedNameCell(kept);
  return true;
}

void BeginRename() {
  Pages().main.renameToken = SetScanningEnabled(0);
  std::string macText;
  Pages().main.currentEntry =
      GetSelectedMacText(macText) != 0 ? FindEntryByMacText(macText.c_str()) : 0;
  MacAddress av{};
  Pages().main.currentAvDevice = SelectedAvDevice(av) ? std::optional(av) : std::nullopt;
}

bool EndRename(const std::string& editedText, bool cancelled) {
  SetScanningEnabled(Pages().main.renameToken);
  if (cancelled) return false;
  return SetDeviceName(editedText);
}

}  // namespace qs
