// doctor: what a user needs to know when nothing is found. Each check has a plain verdict and,
// when it fails, the fix: permission for raw frames, which interfaces are used and why others
// are left out, whether a local device answers on each, and whether another copy holds the
// single-instance lock.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "adapter/adapter_link.h"
#include "adapter/interface_survey.h"
#include "adapter/pcap_link.h"
#include "cli/command_table.h"
#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "cli/json_output.h"
#include "cli/list_output.h"
#include "cli/session.h"
#include "engine/detection.h"
#include "engine/model/records.h"
#include "page_models/kind_text.h"
#include "platform/instance_lock.h"
#include "protocol/field_text.h"
#include "protocol/mac_text.h"

namespace qs::cli {

namespace {

constexpr int kCapNetAdmin = 12;
constexpr int kCapNetRaw = 13;

// The effective capability bits of this process, from /proc/self/status.
bool EffectiveCapabilities(unsigned long long& bits) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("CapEff:", 0) != 0) continue;
    bits = std::stoull(line.substr(7), nullptr, 16);
    return true;
  }
  return false;
}

nlohmann::json CheckPermission() {
  if (Options().simulate)
    return {{"ok", true},
            {"missing", nlohmann::json::array()},
            {"verdict", "not needed"},
            {"detail", "--simulate sends no raw frames"}};
  unsigned long long bits = 0;
  if (!EffectiveCapabilities(bits))
    return {{"ok", false},
            {"missing", nlohmann::json::array()},
            {"verdict", "unknown"},
            {"detail", "/proc/self/status is not readable"}};
  std::vector<std::string> missing;
  if ((bits & (1ULL << kCapNetRaw)) == 0) missing.push_back("CAP_NET_RAW");
  if ((bits & (1ULL << kCapNetAdmin)) == 0) missing.push_back("CAP_NET_ADMIN");
  if (missing.empty())
    return {{"ok", true},
            {"missing", missing},
            {"verdict", "ok"},
            {"detail", "CAP_NET_RAW and CAP_NET_ADMIN are effective"}};
  const std::string names = missing.size() == 1 ? missing[0] : missing[0] + " and " + missing[1];
  return {{"ok", false},
          {"missing", missing},
          {"verdict", "missing " + names},
          {"fix", PermissionAdvice()}};
}

nlohmann::json SurveyJson() {
  nlohmann::json list = nlohmann::json::array();
  if (Options().simulate) {
    std::vector<std::string> names;
    if (CurrentAdapterBackend() != nullptr) CurrentAdapterBackend()->Enumerate(names);
    for (const std::string& name : names)
      list.push_back({{"interface", name}, {"used", true}, {"verdict", "used (simulated)"}});
    return list;
  }
  const std::vector<std::string>& named = Options().interfaces;
  for (const std::string& name : named) {
    const bool used = IsEthernetInterface(name);
    list.push_back(
        {{"interface", name},
         {"used", used},
         {"verdict", used ? "used (named with --interface)" : "not an Ethernet interface"}});
  }
  // Named interfaces replace the default choice: every other one is left out for that reason.
  for (const InterfaceVerdict& verdict : SurveyInterfaces()) {
    if (std::find(named.begin(), named.end(), verdict.name) != named.end()) continue;
    const bool used = named.empty() && verdict.use == InterfaceUse::Used;
    std::string text = "used";
    if (!named.empty())
      text = "left out: not named with --interface";
    else if (!used)
      text = std::string("left out: ") + InterfaceUseText(verdict.use);
    list.push_back({{"interface", verdict.name}, {"used", used}, {"verdict", text}});
  }
  return list;
}

nlohmann::json LocalDevicesJson(bool& anyFound) {
  anyFound = RestartEngine();
  nlohmann::json list = nlohmann::json::array();
  const EngineState& engine = Engine();
  for (int i = 0; i < engine.adapterCount; ++i) {
    const LocalAdapter& adapter = engine.adapters[i];
    nlohmann::json item = {{"adapter", FieldText(adapter.name)},
                           {"found", adapter.localPresent != 0}};
    if (adapter.localPresent != 0) {
      item["verdict"] = "a local device answers";
      item["kind"] = KindName(KindText(i));
      item["mac"] = MacText(adapter.localMac);
    } else {
      item["verdict"] = "no local device answered";
      item["fix"] =
          "check the cable between this interface and the powerline adapter, and that "
          "the adapter is plugged in";
    }
    // A receive that failed (interface gone, permission lost) reads as silence to the engine.
    const std::string receiveError = AdapterReceiveError(i);
    if (!receiveError.empty()) item["receiveError"] = receiveError;
    list.push_back(item);
  }
  CloseAllAdapters();
  return list;
}

nlohmann::json LockJson() {
  const std::string& folder = Options().dataFolder;
  int holder = 0;
  std::string error;
  switch (ProbeInstanceLock(folder, holder, error)) {
    case LockState::Taken:
      return {{"path", InstanceLockPath(folder)}, {"state", "free"}, {"verdict", "free"}};
    case LockState::HeldElsewhere: {
      std::string who = holder > 0 ? "process " + std::to_string(holder) : "another process";
      nlohmann::json lock = {
          {"path", InstanceLockPath(folder)},
          {"state", "held"},
          {"verdict", "held by " + who},
          {"fix", "another copy is running; end it before scanning or changing the network"}};
      if (holder > 0) lock["holderPid"] = holder;
      return lock;
    }
    case LockState::Unavailable:
      break;
  }
  return {{"path", InstanceLockPath(folder)},
          {"state", "unavailable"},
          {"verdict", "unavailable: " + error},
          {"fix",
           "no copy runs without the lock; remove what is in the way once no copy runs there, or "
           "choose another data folder with --data-dir"}};
}

void PrintCheck(const char* title, const nlohmann::json& check) {
  std::printf("%s: %s", title, check["verdict"].get<std::string>().c_str());
  if (check.contains("detail")) std::printf(" (%s)", check["detail"].get<std::string>().c_str());
  std::printf("\n");
  if (check.contains("fix")) std::printf("  fix: %s\n", check["fix"].get<std::string>().c_str());
}

}  // namespace

int RunDoctor() {
  int code = PrepareDataFolder(false);
  if (code < 0) code = InstallBackend();
  if (code >= 0) return code;

  nlohmann::json report;
  report["permission"] = CheckPermission();
  report["interfaces"] = SurveyJson();
  bool anyFound = false;
  report["localDevices"] = LocalDevicesJson(anyFound);
  report["localDeviceFound"] = anyFound;
  const std::string problem = AccessProblem();
  if (!problem.empty()) report["accessProblem"] = problem;
  report["lock"] = LockJson();

  if (Options().json) {
    PrintJsonLine(report);
  } else {
    PrintCheck("Raw frame permission", report["permission"]);
    std::printf("Interfaces:\n");
    for (const auto& item : report["interfaces"])
      std::printf("  %s: %s\n", item["interface"].get<std::string>().c_str(),
                  item["verdict"].get<std::string>().c_str());
    if (report["interfaces"].empty()) std::printf("  none found\n");
    std::printf("Local devices:\n");
    for (const auto& item : report["localDevices"]) {
      std::printf("  %s: %s", item["adapter"].get<std::string>().c_str(),
                  item["verdict"].get<std::string>().c_str());
      if (item.contains("mac"))
        std::printf(" (%s, %s)", item["kind"].get<std::string>().c_str(),
                    item["mac"].get<std::string>().c_str());
      std::printf("\n");
      if (item.contains("receiveError"))
        std::printf("    receive error: %s\n", item["receiveError"].get<std::string>().c_str());
      if (item.contains("fix"))
        std::printf("    fix: %s\n", item["fix"].get<std::string>().c_str());
    }
    if (report["localDevices"].empty()) std::printf("  no adapter could be opened\n");
    if (!problem.empty()) std::printf("  %s\n", problem.c_str());
    PrintCheck(("Single-instance lock " + InstanceLockPath(Options().dataFolder)).c_str(),
               report["lock"]);
  }
  return anyFound ? kExitSuccess : kExitNoLocalDevice;
}

const Command kDoctorCommand{"doctor", "Check why no device is found",
                             [](CommandOptions&) -> std::function<int()> { return RunDoctor; }};

}  // namespace qs::cli
