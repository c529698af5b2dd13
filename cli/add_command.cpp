// add NAME: the Add Device to Network dialog, which finds a HomePlug 1.0 device or, when none takes
// the password, an AV device. The device password is read from standard input or typed without
// echo. It says which device was found: a new one, or one that was added or
// verified before (which then carries NAME); with --json as one object.
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "cli/command_options.h"
#include "cli/command_table.h"
#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "cli/json_output.h"
#include "cli/session.h"
#include "cli/terminal_input.h"
#include "cli/typed_text.h"
#include "page_models/add_device_dialog.h"
#include "page_models/device_names.h"
#include "page_models/name_checks.h"
#include "page_models/password_dialog.h"
#include "platform/user_notice.h"
#include "protocol/mac_text.h"
#include "store/device_database.h"
#include "store/device_entries.h"

namespace qs::cli {

namespace {
const char kAddDialog = 0;             // stands for the dialog as the owner of its messages
constexpr size_t kStoredNameMax = 31;  // the entry keeps this much of the name
}  // namespace

int RunAdd(const std::string& typedName) {
  std::string typedPassword;
  if (!ReadSecret("Device password: ", typedPassword)) {
    std::fprintf(stderr, "quillstream-cli: no device password was given on standard input.\n");
    return kExitUsage;
  }
  std::string name;
  if (!NameFromTyped(typedName, name, &kAddDialog)) return kExitUsage;
  const std::string password = SecretFromTyped(typedPassword);
  // The dialog's checks that need no database, before any adapter is opened; all of them run
  // again with the database once the session is open.
  if (name.empty()) {
    AskForAnotherName(&kAddDialog);
    return kExitUsage;
  }
  // The password may be a HomePlug AV device's, which may be longer.
  const std::string typed = password.substr(0, kAvPasswordEditLimit);
  if (typed == kAddPasswordPlaceholder) {
    Notice().MessageBox(&kAddDialog, "Please enter a Password.", "Attention!", NoticeIcon::Warning,
                        NoticeButtons::Ok);
    return kExitUsage;
  }
  if (!CheckAvDevicePassword(typed)) return kExitUsage;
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
  // The devices already added or verified before, by MAC: the device found by its password may
  // be one of them. (A device the scan merely listed has an entry too, under the name it was
  // given, but it is not on the user's network yet.)
  std::map<std::string, std::string> known;
  for (const DeviceEntryFacts& entry : AllDeviceEntries())
    if (entry.verified) known[MacText(entry.mac.data())] = entry.name;

  const bool found = AddCheckedDevice(&kAddDialog, state) != 0;
  const std::string stored = name.substr(0, kStoredNameMax);
  // The device found is a HomePlug 1.0 or an AV one.
  const std::optional<DeviceEntryFacts> added =
      found ? FindDeviceEntryByName(stored) : std::nullopt;
  const std::string mac = added ? MacText(added->mac.data()) : "";
  const auto before = known.find(mac);
  const bool alreadyKnown = before != known.end();
  if (Options().json) {
    nlohmann::json object = {{"name", JsonText(stored)},
                             {"added", found && !alreadyKnown},
                             {"outcome", !found         ? "notDetected"
                                         : alreadyKnown ? "alreadyKnown"
                                                        : "added"},
                             {"mac", found ? nlohmann::json(mac) : nlohmann::json()}};
    if (alreadyKnown) object["previousName"] = JsonText(before->second);
    PrintJsonLine(object);
  } else if (alreadyKnown) {
    std::printf("%s was already in the database as \"%s\"; it is now named \"%s\".\n", mac.c_str(),
                Shown(before->second).c_str(), Shown(stored).c_str());
  } else if (found) {
    std::printf("added %s as \"%s\"\n", mac.c_str(), Shown(stored).c_str());
  }
  return found ? kExitSuccess : kExitFailed;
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
