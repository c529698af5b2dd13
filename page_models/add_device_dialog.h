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
  std::string name;      // after the checks: the name as it will be stored (at most 31 characters)
  std::string password;  // after the checks: the password to find the device by
  int result = 0;        // after the add: 1 when the device was added
};

// Opens the dialog: scanning pauses.
void OpenAddDevice(AddDialogState& state);

// OK with the typed name (at most 79 characters read) and password (at most 65: it may be a
// HomePlug AV device's). False, after the message, when the name is empty or another entry of
// either family already has it as stored (cut to 31 characters), the placeholder password is
// unchanged or the password fails the rule of AV device passwords (which takes the 1.0 form too):
// the dialog stays open. Otherwise the name and password are kept for the add, scanning is restored
// and the dialog ends: true.
bool CheckAddDevice(NoticeOwner dialog, AddDialogState& state, const std::string& typedName,
                    const std::string& typedPassword);

// After the checks passed: adds the device of the checked password under the checked name (the
// operation shows its own messages, owned by `owner`, and its progress texts in `owner`'s progress
// line); on success saves the database and rebuilds the device list. Returns the operation's
// result, also kept in the state.
int AddCheckedDevice(NoticeOwner owner, AddDialogState& state);

// Cancel: restores scanning.
void CancelAddDevice(AddDialogState& state);

}  // namespace qs
