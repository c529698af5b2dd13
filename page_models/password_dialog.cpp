/*
 * Carries a password dialog from opening to closing in a PasswordDialogState that the caller
 * keeps. Opening chooses the database entry and takes a scan token; confirming or cancelling hands
 * that token back to SetScanningEnabled. AV devices branch off to their own functions, on opening
 * by the row's family and on confirming by state.av.
 */
#include "page_models/password_dialog.h"

#include <cstring>

#include "engine/model/device_model.h"
#include "membership/membership.h"
#include "membership/progress.h"
#include "page_models/av_password_dialog.h"
#include "page_models/device_names.h"
#include "page_models/device_password.h"
#include "page_models/device_rows.h"
#include "page_models/name_checks.h"
#include "page_models/password_cell.h"
#include "protocol/field_text.h"
#include "protocol/mac_text.h"
#include "store/device_database.h"

namespace qs {

bool OpenSetDevicePassword(NoticeOwner dialog, PasswordDialogState& state) {
  const DeviceRow* row = SelectedRow();
  if (row != nullptr && row->family == DeviceFamily::HomePlugAv)
    return OpenAvSetDevicePassword(dialog, state, row->mac);
  // Entries are numbered from 1, so 0 can stand for none, and the array index is the number less
  // one.
  const int entry = row != nullptr ? FindEntryByMac(row->mac.data()) : 0;
  if (entry == 0) {
    AskToSelectDevice(dialog);
    return false;
  }
  state = PasswordDialogState{};
  state.entry = entry;
  SetCurrentDatabaseEntry(entry);
  state.deviceLabel = row->name.substr(0, 79) + "  (" + MacText(row->mac.data()) + ")";
  state.password = PreparePasswordForDisplay(entry);
  // Paused only once both refusals are past, because a false return leaves the caller nothing to
  // restore.
  state.scanToken = SetScanningEnabled(0);
  return true;
}

bool ConfirmSetDevicePassword(NoticeOwner dialog, PasswordDialogState& state,
                              const std::string& typed) {
  if (state.av) return ConfirmAvSetDevicePassword(dialog, state, typed);
  // The limit is one above the longest valid length, so an overlong text is refused instead of
  // being cut to a valid one: 30 characters become 25, and 25 fails the 24 limit.
  const std::string password = typed.substr(0, kPasswordEditLimit);
  // Scanning stays paused after a refusal, so another confirm or a cancel must follow.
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
  RefreshDeviceRow(entry.mac);
  SetScanningEnabled(state.scanToken);
  return true;
}

void CancelSetDevicePassword(PasswordDialogState& state) {
  SetScanningEnabled(state.scanToken);
}

}  // namespace qs
