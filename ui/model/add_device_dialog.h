// The Add Device to Network dialog's work: checking the typed name and password, then finding the
// device by its password, putting it on the network and recording it.
#pragma once

#include <string>

#include "platform/user_notice.h"

namespace qs {

constexpr const char* kAddPasswordPlaceholder = "RGQX-LTHF-QPHR-NIDX";
constexpr size_t kAddNameEditLimit = 79;

struct AddDialogState {
  int scanToken = 1;
  int result = 0;  // after the add: 1 when the device was added
};

// Opens the dialog: scanning pauses.
void OpenAddDevice(AddDialogState& state);

// OK with the typed name (at most 79 characters) and password (at most 25). False, after the
// message, when the name is empty or taken, the placeholder password is unchanged or the password
// fails the length rule (the dialog stays open). Otherwise scanning is restored, the device is
// added (the operation shows its own messages) and on success the database is saved and the
// device list rebuilt; the dialog ends: true.
bool ConfirmAddDevice(NoticeOwner dialog, AddDialogState& state, const std::string& typedName,
                      const std::string& typedPassword);

// Cancel: restores scanning.
void CancelAddDevice(AddDialogState& state);

}  // namespace qs
