// set-network: the Privacy page's two buttons. The network name is the private network's
// password, so it is read from standard input or typed without echo, never taken from the
// command line; --public takes the public name "HomePlug". With --json one object tells the
// outcome (every device's with --all).
#include <algorithm>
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
#include "engine/av_key_sequences.h"
#include "engine/model/device_model.h"
#include "membership/membership.h"
#include "membership/network_name.h"
#include "page_models/name_checks.h"
#include "page_models/privacy_actions.h"
#include "protocol/field_text.h"
#include "protocol/mac_text.h"
#include "store/av_device_entries.h"
#include "store/device_database.h"

namespace qs::cli {

namespace {

const char kPrivacyPage = 0;  // stands for the page as the owner of its messages

struct Attempt {
  std::string name;
  std::string mac;
  std::string network;  // as stored before
  bool local;
  bool passwordEntered;  // for an AV device: verified, as only then its key is sent
  int number;            // its place in Set All Devices' order (DevicesReached)
  bool av = false;
};

// Which entries (HomePlug 1.0, then AV) took the network: each entry's network field is cleared
// before the operation, which writes the name into the entries it moved; the others get their
// field back.
std::vector<Attempt> ClearNetworks() {
  std::vector<Attempt> attempts;
  DeviceDatabase& db = Database();
  const int count = std::clamp(db.count, 0, kEntryCapacity);
  for (int i = 0; i < count; ++i) {
    DeviceEntry& entry = db.entries[i];
    if (!MacIsSet(entry.mac)) continue;  // an empty entry stands for no device
    attempts.push_back({FieldText(entry.name), MacText(entry.mac), FieldText(entry.network),
                        MacEqual(entry.mac, SelectedTable().localMac),
                        !FieldText(entry.password).empty(), i + 1});
    SetFieldText(entry.network, "");
  }
  const AvNetwork* avNetwork = SelectedAvNetwork();
  int number = count;
  for (AvDeviceEntry& entry : AvEntries()) {
    attempts.push_back({entry.name, MacText(entry.mac.data()), entry.network,
                        avNetwork != nullptr && avNetwork->local.mac == entry.mac, entry.verified,
                        ++number, true});
    entry.network.clear();
  }
  return attempts;
}

// Gives the unmoved entries their network back and lists each entry's outcome (text lines, or
// objects for the JSON result), those an interrupt left unreached among them; returns whether
// every entry was done.
bool ReportOutcomes(std::vector<Attempt>& attempts, const std::string& network,
                    nlohmann::json& devices) {
  bool all = true;
  for (Attempt& attempt : attempts) {
    uint8_t mac[6];
    ParseMacText(attempt.mac, mac);
    bool moved = false;
    if (attempt.av) {
      AvDeviceEntry* entry = FindAvEntry(mac);
      moved = entry != nullptr && entry->network == network;
      if (entry != nullptr && !moved) entry->network = attempt.network;
    } else {
      const int position = FindEntryByMac(mac);
      DeviceEntry* entry = position > 0 ? &Database().entries[position - 1] : nullptr;
      moved = entry != nullptr && FieldText(entry->network) == network;
      if (entry != nullptr && !moved) SetFieldText(entry->network, attempt.network);
    }
    if (!attempt.local && !moved) all = false;
    const bool reached = attempt.number <= DevicesReached();
    // A device joins only with its device password, which "verify" or "add" enters.
    if (Options().json) {
      const char* outcome = attempt.local             ? "localDevice"
                            : moved                   ? "joined"
                            : !reached                ? "notReached"
                            : attempt.passwordEntered ? "notJoined"
                                                      : "noPassword";
      devices.push_back({{"name", JsonText(attempt.name)},
                         {"mac", attempt.mac},
                         {"local", attempt.local},
                         {"joined", attempt.local || moved},
                         {"outcome", outcome}});
      continue;
    }
    const char* outcome = attempt.local ? "local device, nothing sent"
                          : moved       ? "joined the network"
                          : !reached    ? "not reached: stopped before it, left as it was"
                          : attempt.passwordEntered
                              ? "did not join the network"
                              : "did not join the network (no password entered)";
    std::printf("%s  %s  %s\n", attempt.mac.c_str(), outcome, Shown(attempt.name).c_str());
  }
  SaveDatabase();
  return all;
}

}  // namespace

int RunSetNetwork(bool allDevices, bool publicName) {
  std::string name = kPublicNetworkName;
  std::string typed;
  if (!publicName && !ReadSecret("Network name: ", typed)) {
    std::fprintf(stderr, "quillstream-cli: no network name was given on standard input.\n");
    return kExitUsage;
  }
  if (!publicName) name = SecretFromTyped(typed);
  // The page's checks, before anything starts, so a refused name costs no scan.
  if (!CheckNameLength(name)) return kExitUsage;
  if (CheckNetworkName(name.c_str()) == 0) {
    Notice().MessageBox(&kPrivacyPage, kInvalidNetworkNameText, "Invalid Entry", NoticeIcon::Error,
                        NoticeButtons::Ok);
    return kExitUsage;
  }
  MainPageSession session;
  const int code = session.Open();
  if (code >= 0) return code;
  if (publicName) name = UseDefaultNetworkName();

  std::vector<Attempt> attempts;
  if (allDevices) attempts = ClearNetworks();
  int result = 0;
  const bool placed = PlaceOnNetwork(
      &kPrivacyPage, name, allDevices ? PrivacyTarget::AllDevices : PrivacyTarget::LocalDeviceOnly,
      &result);
  bool success = placed && result != 0;
  nlohmann::json devices = nlohmann::json::array();
  if (allDevices) success = ReportOutcomes(attempts, name, devices) && placed;
  // Ctrl-C or SIGTERM during --all: the operation finished the device in hand, moved the local
  // device and saved; what it did and did not do is listed above.
  const bool stopped = allDevices && Interrupted();
  if (Options().json)
    PrintJsonLine({{"allDevices", allDevices},
                   {"privateNetwork", FieldText(SelectedTable().networkName) != kPublicNetworkName},
                   {"succeeded", success && !stopped},
                   {"devices", devices}});
  if (stopped) {
    std::fprintf(
        stderr,
        "quillstream-cli: interrupted: stopped after device %d of %d; the devices not "
        "reached were left as they were, and the database was saved.\n",
        DevicesReached(),
        std::clamp(Database().count, 0, kEntryCapacity) + static_cast<int>(AvEntries().size()));
    return InterruptedExitCode();
  }
  return success ? kExitSuccess : kExitFailed;
}

namespace {

std::function<int()> DeclareSetNetwork(CommandOptions& options) {
  struct Values {
    bool all = false;
    bool publicName = false;
  };
  auto values = std::make_shared<Values>();
  options.Flag("--all", values->all,
               "Every device whose password has been entered, then the "
               "local device");
  options.Flag("--public", values->publicName,
               "Use the public network name instead of reading one");
  return [values] { return RunSetNetwork(values->all, values->publicName); };
}

}  // namespace

const Command kSetNetworkCommand{
    "set-network",
    "Put the local device (or, with --all, every device whose password is known) on the "
    "network of a name read from standard input",
    DeclareSetNetwork};

}  // namespace qs::cli
