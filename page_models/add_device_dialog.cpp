/*
 * Carries one add from opening to result through an AddDialogState that the caller owns. Opening
 * pauses scanning and keeps the token that CheckAddDevice, on success, or CancelAddDevice hands
 * back. AddCheckedDevice reads the name and password that only a passed check fills in, so it has
 * to come after one.
 */
#include "page_models/add_device_dialog.h"

#include "engine/model/device_model.h"
#include "membership/membership.h"
#include "membership/progress.h"
#include "page_models/device_list_view.h"
#include "page_models/device_names.h"
#include "page_models/device_rows.h"
#include "page_models/device_sync.h"
#include "page_models/name_checks.h"
#include "page_models/password_dialog.h"
#include "store/av_device_entries.h"
#include "store/device_database.h"
#include "store/device_entries.h"

namespace qs {

namespace {
constexpr size_t kStoredNameMax = 31;

void AskFor(NoticeOwner owner, const char* text) {
  Notice().MessageBox(owner, text, "Attention!", NoticeIcon::Warning, NoticeButtons::Ok);
}
}  // namespace

void OpenAddDevice(AddDialogState& state) {
  state = AddDialogState{};
  state.scanToken = SetScanningEnabled(0);
}

bool CheckAddDevice(NoticeOwner dialog, AddDialogState& state, const std::string& typedName,
                    const std::string& typedPassword) {
  const std::string name = typedName.substr(0, kAddNameEditLimit);
  if (name.empty()) {
    AskForAnotherName(dialog);
    return false;
  }
  // Compared as it will be stored, so two entries never share a stored name.
  const std::string stored = name.substr(0, kStoredNameMax);
  if (DeviceNameTaken(stored)) {
    AskForAnotherName(nullptr);
    return false;
  }
  const std::string password = typedPassword.substr(0, kAvPasswordEditLimit);
  // Tested before the password rule, so an untouched field gets its own message.
  if (password == kAddPasswordPlaceholder) {
    AskFor(dialog, "Please enter a Password.");
    return false;
  }
  if (!CheckAvDevicePassword(password)) return false;
  state.name = stored;
  state.password = password;
  // Reached only when all checks pass; a refused input returns earlier and leaves scanning paused
  // while the dialog stays open.
  SetScanningEnabled(state.scanToken);
  return true;
}

int AddCheckedDevice(NoticeOwner owner, AddDialogState& state) {
  SetProgressWindow(owner);
  AdvanceProgress(0);
  state.result = VerifyOrAddDevice(owner, state.name.c_str(), state.password, nullptr);
  // Cleared as soon as the operation returns, so later progress texts are not tied to this owner.
  SetProgressWindow(nullptr);
  if (state.result != 0) {
    // When the name is now in use, the model rows and the view's rows are both emptied, and
    // SyncDeviceList then starts from an empty list.
    if (DeviceNameTaken(state.name)) {
      DeleteAllDeviceRows();
      if (DeviceListView* view = CurrentDeviceListView()) view->DeleteAllRows();
    }
    SyncDeviceList();
  }
  return state.result;
}

void CancelAddDevice(AddDialogState& state) {
  SetScanningEnabled(state.scanToken);
}

}  // namespace qs
