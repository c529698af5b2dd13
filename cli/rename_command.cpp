// rename MAC NAME and delete MAC: changes to the database (or the AV entries) alone; no adapter
// is opened.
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
#include "platform/user_notice.h"
#include "protocol/field_text.h"
#include "protocol/mac_text.h"
#include "store/av_device_entries.h"
#include "store/device_database.h"

namespace qs::cli {

namespace {

// The window's texts for a 1.0 entry, which an AV entry meets the same way.
constexpr const char* kAnotherNameText = "Please enter another name.";
constexpr const char* kDeleteWithPasswordText =
    "A Password for this device has been entered. \nAre you sure you want to delete it?";

// A device's entry: its position in the database (1.0), or its AV entry.
struct FoundEntry {
  int position = 0;
  AvDeviceEntry* av = nullptr;
  bool Found() const { return position != 0 || av != nullptr; }
};

// Data folder, lock and database; the entry of `mac`, or none (with a message). `code` receives an
// exit code when preparing failed.
FoundEntry OpenEntry(const std::string& macText, int& code) {
  uint8_t mac[6];
  code = -1;
  if (!ParseMacArgument(macText, mac)) {
    code = kExitUsage;
    return {};
  }
  code = PrepareDataFolder(true);
  if (code < 0) code = TakeLock();
  if (code >= 0) return {};
  LoadDatabase();
  FoundEntry found{FindEntryByMacText(MacText(mac).c_str()), nullptr};
  if (found.position == 0) found.av = FindAvEntry(mac);
  if (!found.Found()) {
    std::fprintf(stderr,
                 "quillstream-cli: no device with the MAC address %s is in the database; scan "
                 "first.\n",
                 MacText(mac).c_str());
    code = kExitFailed;
  }
  return found;
}

void AskForAnotherName() {
  Notice().MessageBox(nullptr, kAnotherNameText, "Attention!", NoticeIcon::Warning,
                      NoticeButtons::Ok);
}

// The AV entry renamed and saved; false after "Please enter another name." when the name is empty
// or another entry's.
bool RenameAvDevice(AvDeviceEntry& entry, const std::string& name) {
  if (!RenameAvEntry(entry.mac.data(), name)) {
    AskForAnotherName();
    return false;
  }
  SaveDatabase();
  return true;
}

// The AV entry deleted and saved, after asking as for a 1.0 entry when its password is known.
bool DeleteAvDevice(const AvDeviceEntry& entry) {
  if (!entry.password.empty() &&
      Notice().MessageBox(nullptr, kDeleteWithPasswordText, "Attention!", NoticeIcon::Warning,
                          NoticeButtons::YesNo) != NoticeAnswer::Yes)
    return false;
  DeleteAvEntry(entry.mac.data());
  SaveDatabase();
  return true;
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
  const FoundEntry found = OpenEntry(macText, code);
  if (!found.Found()) return code;
  if (found.av != nullptr) {
    if (!RenameAvDevice(*found.av, name)) return kExitUsage;
    PrintOutcome(MacText(found.av->mac.data()), "renamed", found.av->name);
    return kExitSuccess;
  }
  // Names are unique across both kinds of entries; the 1.0 rename knows only its own.
  if (FindAvEntryByName(name.substr(0, kAvNameLength)) != nullptr) {
    AskForAnotherName();
    return kExitUsage;
  }
  SetCurrentDatabaseEntry(found.position);
  if (!SetDeviceName(name)) return kExitUsage;
  // The name as stored: a long one is cut.
  const DeviceEntry& entry = Database().entries[found.position - 1];
  PrintOutcome(MacText(entry.mac), "renamed", FieldText(entry.name));
  return kExitSuccess;
}

int RunDelete(const std::string& macText) {
  int code = -1;
  const FoundEntry found = OpenEntry(macText, code);
  if (!found.Found()) return code;
  if (found.av != nullptr) {
    const std::string mac = MacText(found.av->mac.data()), name = found.av->name;
    if (!DeleteAvDevice(*found.av)) return kExitFailed;
    PrintOutcome(mac, "deleted", name);
    return kExitSuccess;
  }
  const DeviceEntry& entry = Database().entries[found.position - 1];
  const std::string mac = MacText(entry.mac), name = FieldText(entry.name);
  if (DeleteDeviceEntry(found.position) != DeleteOutcome::Deleted) return kExitFailed;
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
