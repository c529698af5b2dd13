#include "page_models/password_dialog.h"

#include <cstring>

#include "engine/model/device_model.h"
#include "membership/membership.h"
#include "membership/progress.h"
#include "page_models/av_device_rows.h"
#include "page_models/av_password_dialog.h"
#include "page_models/device_names.h"
#include "page_models/device_password.h"
#include "page_models/device_rows.h"
#include "page_models/name_checks.h"
#include "page_models/password_cell.h"
#include "protocol/field_text.h"
#include "store/device_database.h"

namespace qs {

bool OpenSetDevicePassword(NoticeOwner dialog, PasswordDialogState& state) {
  MacAddress avMac{};
  if (SelectedAvDevice(avMac)) return OpenAvSetDevicePassword(dialog, state, avMac);
  std::string macText;
  const int row = GetSelectedMacText(macText);
  const int entry = row != 0 ? FindEntryByMacText(macText.c_str()) : 0;
  if (entry == 0) {
    AskToSelectDevice(dialog);
    return false;
  }
  state = PasswordDialogState{};
  state.entry = entry;
  SetCurrentDatabaseEntry(entry);
  std::string name;
  GetSelectedName(name);
  state.deviceLabel = name + "  (" + macText + ")";
  state.password = PreparePasswordForDisplay(entry);
  state.scanToken = SetScanningEnabled(0);
  return true;
}

bool ConfirmSetDevicePassword(NoticeOwner dialog, PasswordDialogState& state,
                              const std::string& typed) {
  if (state.av) return ConfirmAvSetDevicePassword(dialog, state, typed);
  const std::string password = typed.substr(0, kPasswordEditLimit);
  if (!CheckDevicePassword(password)) return false;
  // What was typed is on disk, marked unchecked, before any outcome is told; the outcome then
  // replaces it.
  DeviceEntry& entry = Database().entries[state.entry - 1];
  SetFieldText(entry.password, kPasswordCheckPrefix + password);
  SaveDatabase();

  DeviceCredentials credentials{};
  SetCredentialsPassword(credentials, password.c_str());
  std::memcpy(credentials.mac, entry.mac, 6);
  SetProgressWindow(dialog);
  AdvanceProgress(0);
  state.result = DetectAndVerifyDevice(dialog, credentials);
  SetProgressWindow(nullptr);

  RecordPasswordOutcome(state.entry, state.result, password, credentials.password);
  SaveDatabase();
  SetSelectedPasswordCell(FieldText(entry.password));
  SetScanningEnabled(state.scanToken);
  return true;
}

void CancelSetDevicePassword(PasswordDialogState& state) {
  SetScanningEnabled(state.scanToken);
}

}  // namespace qs
