// The Set Device Password dialog's work on a HomePlug AV device: the same steps as on a HomePlug
// 1.0 device (password_dialog.h), with the device's AV entry and the AV password check. A failed
// check leaves the entry unverified, so Set All Devices does not send its key.
#pragma once

#include <string>

#include "page_models/password_dialog.h"

namespace qs {

// Opens the dialog on the AV device `mac`, the selected row's; false after "Please select a device
// first by clicking on it." when it has no AV entry.
bool OpenAvSetDevicePassword(NoticeOwner dialog, PasswordDialogState& state, const MacAddress& mac);

// OK on an AV device: the password rule of AV devices, then the check and its outcome.
bool ConfirmAvSetDevicePassword(NoticeOwner dialog, PasswordDialogState& state,
                                const std::string& typed);

}  // namespace qs
