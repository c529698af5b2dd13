// rename MAC NAME and delete MAC: changes to the database (or the AV entries) alone; no adapter
// is opened.
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "cli/command_options.h"
#include "cli/command_table.h"
#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "cli/json_output.h"
#include "cli/session.h"
#include "cli/typed_text.h"
#include "page_models/device_names.h"
#include "page_models/diagnostics_page.h"
#include "protocol/mac_text.h"
#include "store/device_database.h"
#include "store/device_entries.h"

namespace qs::cli {

namespace {

// Data folder, lock and database; the entry of `mac`, or nullopt (with a message). `code`
// receives an exit code when preparing failed.
std::optional<DeviceEntryFacts> OpenEntry(const std::string& macText, int& code) {
  uint8_t mac[6];
  code = -1;
  if (!ParseMacArgument(macText, mac)) {
    code = kExitUsage;
    return std::nullopt;
  }
  code = PrepareDataFolder(true);
  if (code < 0) code = TakeLock();
  if (code >= 0) return std::nullopt;
  LoadDatabase();
  std::optional<DeviceEntryFacts> entry = FindDeviceEntry(mac);
  if (!entry) {
    std::fprintf(stderr,
                 "quillstream-cli: no device with the MAC address %s is in the database; scan "
                 "first.\n",
                 MacText(mac).c_str());
    code = kExitFailed;
  }
  return entry;
}

// One line (or JSON object) on standard output: the device's MAC, what was done, its stored
// name.
void PrintOutcome(const std::string& mac, const char* outcome, const std::string& name) {
  if (Options().json)
    PrintJsonLine({{"mac", mac}, {"outcome", outcome}, {"name", JsonText(name)}});
  else
    std::printf("%s  %s  %s\n", mac.c_str(), outcome, Shown(name).c_str());
}

}  // namespace

int RunRename(const std::string& macText, const std::string& typedName) {
  std::string name;
  if (!NameFromTyped(typedName, name)) return kExitUsage;
  int code = -1;
  const std::optional<DeviceEntryFacts> found = OpenEntry(macText, code);
  if (!found) return code;
  if (!RenameDevice(found->mac.data(), name)) return kExitUsage;
  // The name as stored: a long one is cut.
  PrintOutcome(MacText(found->mac.data()), "renamed", FindDeviceEntry(found->mac.data())->name);
  return kExitSuccess;
}

int RunDelete(const std::string& macText) {
  int code = -1;
  const std::optional<DeviceEntryFacts> found = OpenEntry(macText, code);
  if (!found) return code;
  if (DeleteDevice(found->mac.data()) != DeleteOutcome::Deleted) return kExitFailed;
  PrintOutcome(MacText(found->mac.data()), "deleted", found->name);
  return kExitSuccess;
}

namespace {

std::function<int()> DeclareRename(CommandOptions& options) {
  struct Values {
    std::string mac, name;
  };
  auto values = std::make_shared<Values>();
  options.RequiredPositional("MAC", values->mac, "The device's MAC address");
  options.RequiredPositional("NAME", values->name, "The new name");
  return [values] { return RunRename(values->mac, values->name); };
}

std::function<int()> DeclareDelete(CommandOptions& options) {
  auto mac = std::make_shared<std::string>();
  options.RequiredPositional("MAC", *mac, "The device's MAC address");
  return [mac] { return RunDelete(*mac); };
}

}  // namespace

const Command kRenameCommand{"rename", "Rename a device", DeclareRename};
const Command kDeleteCommand{"delete", "Delete a device from the database", DeclareDelete};

}  // namespace qs::cli
