// rename MAC NAME and delete MAC: changes to the database alone; no adapter is opened.
#include <cstdio>
#include <memory>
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
#include "protocol/field_text.h"
#include "protocol/mac_text.h"
#include "store/device_database.h"

namespace qs::cli {

namespace {

// Data folder, lock and database; the entry of `mac` or 0 (with a message). `code` receives an
// exit code when preparing failed.
int OpenEntry(const std::string& macText, int& code) {
  uint8_t mac[6];
  code = -1;
  if (!ParseMacArgument(macText, mac)) {
    code = kExitUsage;
    return 0;
  }
  code = PrepareDataFolder(true);
  if (code < 0) code = TakeLock();
  if (code >= 0) return 0;
  LoadDatabase();
  const int position = FindEntryByMacText(MacText(mac).c_str());
  if (position == 0) {
    std::fprintf(stderr,
                 "quillstream-cli: no device with the MAC address %s is in the database; scan "
                 "first.\n",
                 MacText(mac).c_str());
    code = kExitFailed;
  }
  return position;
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
  const int position = OpenEntry(macText, code);
  if (position == 0) return code;
  SetCurrentDatabaseEntry(position);
  if (!SetDeviceName(name)) return kExitUsage;
  // The name as stored: a long one is cut.
  const DeviceEntry& entry = Database().entries[position - 1];
  PrintOutcome(MacText(entry.mac), "renamed", FieldText(entry.name));
  return kExitSuccess;
}

int RunDelete(const std::string& macText) {
  int code = -1;
  const int position = OpenEntry(macText, code);
  if (position == 0) return code;
  const DeviceEntry& entry = Database().entries[position - 1];
  const std::string mac = MacText(entry.mac), name = FieldText(entry.name);
  if (DeleteDeviceEntry(position) != DeleteOutcome::Deleted) return kExitFailed;
  PrintOutcome(mac, "deleted", name);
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
