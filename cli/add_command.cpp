// add NAME: the Add Device to Network dialog. The device password is read from standard input or
// typed without echo. With --json one object tells whether the device was added, and its MAC.
#include <cstdio>
#include <memory>
#include <string>

#include "cli/command_options.h"
#include "cli/command_table.h"
#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "cli/json_output.h"
#include "cli/session.h"
#include "cli/terminal_input.h"
#include "page_models/add_device_dialog.h"
#include "page_models/name_checks.h"
#include "page_models/password_dialog.h"
#include "platform/user_notice.h"
#include "protocol/mac_text.h"
#include "store/device_database.h"

namespace qs::cli {

namespace {
const char kAddDialog = 0;             // stands for the dialog as the owner of its messages
constexpr size_t kStoredNameMax = 31;  // the entry keeps this much of the name
}  // namespace

int RunAdd(const std::string& name) {
  std::string password;
  if (!ReadSecret("Device password: ", password)) {
    std::fprintf(stderr, "quillstream-cli: no device password was given on standard input.\n");
    return kExitUsage;
  }
  // The dialog's checks that need no database, before any adapter is opened; all of them run
  // again with the database once the session is open.
  if (name.empty()) {
    Notice().MessageBox(&kAddDialog, "Please enter another name.", "Attention!",
                        NoticeIcon::Warning, NoticeButtons::Ok);
    return kExitUsage;
  }
  const std::string typed = password.substr(0, kPasswordEditLimit);
  if (typed == kAddPasswordPlaceholder) {
    Notice().MessageBox(&kAddDialog, "Please enter a Password.", "Attention!", NoticeIcon::Warning,
                        NoticeButtons::Ok);
    return kExitUsage;
  }
  if (!CheckDevicePassword(typed)) return kExitUsage;
  MainPageSession session;
  // A device found by its password moves onto the user's network before it is recorded, so a
  // full database refuses the add before anything is sent.
  const int code = session.Open(false, [] { return HasRoomForEntry(); });
  if (code >= 0) return code;

  AddDialogState state;
  OpenAddDevice(state);
  if (!CheckAddDevice(&kAddDialog, state, name, password)) {
    CancelAddDevice(state);
    return kExitUsage;
  }
  const bool added = AddCheckedDevice(&kAddDialog, state) != 0;
  if (Options().json) {
    const std::string stored = name.substr(0, kStoredNameMax);
    const int position = added ? FindEntryByName(stored.c_str()) : 0;
    PrintJsonLine(
        {{"name", stored},
         {"added", added},
         {"mac", position > 0 ? nlohmann::json(MacText(Database().entries[position - 1].mac))
                              : nlohmann::json()}});
  }
  return added ? kExitSuccess : kExitFailed;
}

namespace {

std::function<int()> DeclareAdd(CommandOptions& options) {
  auto name = std::make_shared<std::string>();
  options.RequiredPositional("NAME", *name, "Name for the new device");
  return [name] { return RunAdd(*name); };
}

}  // namespace

const Command kAddCommand{
    "add", "Find a device by its password (read from standard input) and add it as NAME",
    DeclareAdd};

}  // namespace qs::cli
