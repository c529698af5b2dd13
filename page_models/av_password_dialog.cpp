/*
 * Runs the password dialog for one AV device, with a PasswordDialogState carrying the MAC and the
 * scan token from opening to confirmation. Opening pauses scanning; a confirmation that passes the
 * password rule restores it at the end. The entry is saved twice, before and after the device
 * check, so an interrupted check still leaves the typed password stored.
 */
#include "page_models/av_password_dialog.h"

#include "engine/model/device_model.h"
#include "membership/membership.h"
#include "membership/progress.h"
#include "page_models/device_names.h"
#include "page_models/device_password.h"
#include "page_models/device_rows.h"
#include "page_models/name_checks.h"
#include "protocol/mac_text.h"
#include "store/av_device_entries.h"
#include "store/device_database.h"

namespace qs {

bool OpenAvSetDevicePassword(NoticeOwner dialog, PasswordDialogState& state,
                             const MacAddress& mac) {
  const AvDeviceEntry* entry = FindAvEntry(mac.data());
  if (entry == nullptr) {
    AskToSelectDevice(dialog);
    return false;
  }
  state = PasswordDialogState{};
  state.av = true;
  state.avMac = mac;
  SetCurrentDatabaseEntry(0);
  state.deviceLabel = entry->name + "  (" + MacText(mac.data()) + ")";
  state.password = PasswordWithoutOutcome(entry->password);
  state.scanToken = SetScanningEnabled(0);
  return true;
}

bool ConfirmAvSetDevicePassword(NoticeOwner dialog, PasswordDialogState& state,
                                const std::string& typed) {
  const std::string password = typed.substr(0, kAvPasswordEditLimit);
  // A refused password returns before the entry is touched, and scanning stays paused for the next
  // try.
  if (!CheckAvDevicePassword(password)) return false;
  // What was typed is on disk, marked unchecked, before any outcome is told.
  if (AvDeviceEntry* entry = FindAvEntry(state.avMac.data())) {
    // The cut comes after the outcome is added, so the combined text is what stays within
    // kAvPasswordLength.
    entry->password = PasswordWithOutcome(-1, password, password).substr(0, kAvPasswordLength);
    entry->verified = false;
  }
  SaveDatabase();

  AvCredentials credentials;
  credentials.password = password;
  credentials.mac = state.avMac;
  SetProgressWindow(dialog);
  AdvanceProgress(0);
  state.result = DetectAndVerifyAvDevice(dialog, credentials);
  SetProgressWindow(nullptr);

  // The check may have appended or moved entries: the entry is looked up again.
  if (AvDeviceEntry* entry = FindAvEntry(state.avMac.data())) {
    // Uses both the typed password and the one held in the credentials after the check.
    entry->password = PasswordWithOutcome(state.result, password, credentials.password)
                          .substr(0, kAvPasswordLength);
    // Only a positive result counts as verified; 0 and negative results leave the entry
    // unverified.
    entry->verified = state.result > 0;
  }
  SaveDatabase();
  RefreshDeviceRow(state.avMac.data());
  SetScanningEnabled(state.scanToken);
  // True means the dialog is finished, even when the check failed; the outcome is in state.result.
  return true;
}

}  // namespace qs
