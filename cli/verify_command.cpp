// verify MAC: the Set Device Password dialog on that device, HomePlug 1.0 or AV. The device
// password is read from standard input or typed without echo.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "cli/command_options.h"
#include "cli/command_table.h"
#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "cli/json_output.h"
#include "cli/session.h"
#include "cli/terminal_input.h"
#include "cli/typed_text.h"
#include "membership/av_password_path.h"
#include "page_models/device_rows.h"
#include "page_models/name_checks.h"
#include "page_models/password_cell.h"
#include "page_models/password_dialog.h"
#include "protocol/mac_text.h"
#include "store/device_entries.h"

namespace qs::cli {

namespace {
const char kPasswordDialog = 0;  // stands for the dialog as owner and progress window
}

int RunVerify(const std::string& macText) {
  uint8_t mac[6];
  if (!ParseMacArgument(macText, mac)) return kExitUsage;
  std::string typed;
  if (!ReadSecret("Device password: ", typed)) {
    std::fprintf(stderr, "quillstream-cli: no device password was given on standard input.\n");
    return kExitUsage;
  }
  const std::string password = SecretFromTyped(typed);
  // The rule of either family before anything starts; the device's own rule follows once it is
  // known (a HomePlug AV device's password may be longer).
  if (!CheckAvDevicePassword(password.substr(0, kAvPasswordEditLimit))) return kExitUsage;
  MainPageSession session;
  const int code = session.Open();
  if (code >= 0) return code;

  const int listed = FindDeviceRow(mac);
  if (listed < 0) {
    std::fprintf(stderr, "quillstream-cli: %s is not in the device list: it did not answer.\n",
                 MacText(mac).c_str());
    return kExitFailed;
  }
  if (!FindDeviceEntry(mac)) {
    // Listed without an entry: the entries are full, so the outcome could not be recorded.
    if (DeviceList().rows[static_cast<size_t>(listed)].family == DeviceFamily::HomePlugAv)
      std::fprintf(stderr, "quillstream-cli: %s\n", kAvEntriesFullText);
    else
      std::fprintf(stderr,
                   "quillstream-cli: %s has no entry in the database, which is full; delete a "
                   "device first.\n",
                   MacText(mac).c_str());
    return kExitFailed;
  }
  SelectListedDevice(mac);
  PasswordDialogState state;
  if (!OpenSetDevicePassword(&kPasswordDialog, state)) {
    return kExitFailed;
  }
  // A HomePlug 1.0 device refuses a password longer than its own form.
  if (!ConfirmSetDevicePassword(&kPasswordDialog, state, password)) {
    CancelSetDevicePassword(state);
    return kExitUsage;
  }
  const char* outcome = state.result > 0    ? "verified"
                        : state.result == 0 ? "wrong password"
                                            : "not detected";
  const int shown = FindDeviceRow(mac);
  const PasswordShown stored =
      shown >= 0 ? DeviceList().rows[static_cast<size_t>(shown)].password : PasswordShown{};
  const std::string cell = shown >= 0 ? PasswordCellText(stored) : "";
  if (Options().json)
    PrintJsonLine({{"mac", MacText(mac)},
                   {"outcome", state.result > 0    ? "verified"
                               : state.result == 0 ? "wrongPassword"
                                                   : "notDetected"},
                   {"verified", state.result > 0},
                   {"passwordState", PasswordStateCode(stored.state)},
                   {"passwordText", cell}});
  else
    std::printf("%s  %s  %s\n", MacText(mac).c_str(), outcome, cell.c_str());
  return state.result > 0 ? kExitSuccess : kExitFailed;
}

namespace {

std::function<int()> DeclareVerify(CommandOptions& options) {
  auto mac = std::make_shared<std::string>();
  options.RequiredPositional("MAC", *mac, "The device's MAC address");
  return [mac] { return RunVerify(*mac); };
}

}  // namespace

const Command kVerifyCommand{
    "verify", "Check the device password (read from standard input) of a listed device",
    DeclareVerify};

}  // namespace qs::cli
