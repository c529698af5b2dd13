// The Set Device Password dialog's work: opening it on the selected device, checking the typed
// password on the device and recording the outcome in the device's entry. Scanning is paused
// from opening to closing.
#pragma once

#include <string>

#include "membership/av_device_key.h"
#include "platform/user_notice.h"
#include "protocol/mac_address.h"

namespace qs {

struct PasswordDialogState {
  int entry = 0;  // the entry worked on (also the current database entry); 0 for an AV
                  // device, whose AV entry `avMac` names
  bool av = false;
  MacAddress avMac{};
  int scanToken = 1;        // restores scanning when the dialog ends
  std::string deviceLabel;  // name, two blanks, "(", MAC text, ")"
  std::string password;     // the stored password without a failed check's prefix
  int result = 0;           // after OK: -1 not detected, 0 wrong, 1 verified
};

constexpr size_t kPasswordEditLimit = 25;
// An AV device's password, and the password of Add, which may be one, are read longer.
constexpr size_t kAvPasswordEditLimit = kAvDevicePasswordMax + 1;

// Opens the dialog on the selected row, of either family. False, after "Please select a device
// first by clicking on it." (owned by the dialog), when no row is selected or the row's device has
// no entry; scanning is then not touched.
bool OpenSetDevicePassword(NoticeOwner dialog, PasswordDialogState& state);

// OK with the typed password (read as at most 25 characters; for an AV device 65 characters under
// its rule). False when the length rule refuses it (the dialog stays open). Otherwise the device is
// probed and the password verified, with the dialog as progress window; the outcome is stored,
// saved and shown in the row, scanning is restored, and the dialog ends: true.
bool ConfirmSetDevicePassword(NoticeOwner dialog, PasswordDialogState& state,
                              const std::string& typed);

// Cancel: restores scanning.
void CancelSetDevicePassword(PasswordDialogState& state);

}  // namespace qs
