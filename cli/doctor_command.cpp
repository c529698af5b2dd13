// doctor: what a user needs to know when nothing is found. Each check has a plain verdict and,
// when it fails, the fix: permission for raw frames (may this user start quillstream-link, does it
// hold CAP_NET_RAW), which interfaces are used and why others are left out, whether a local
// device answers on each, and whether another copy holds the single-instance lock.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "adapter/adapter_link.h"
#include "adapter/interface_survey.h"
#include "adapter/link_backend.h"
#include "adapter/pcap_link.h"
#include "cli/command_table.h"
#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "cli/json_output.h"
#include "cli/list_output.h"
#include "cli/session.h"
#include "engine/detection.h"
#include "engine/model/records.h"
#include "frontend/adapter_check.h"
#include "page_models/kind_text.h"
#include "platform/instance_lock.h"
#include "protocol/field_text.h"
#include "protocol/mac_text.h"

namespace qs::cli {

namespace {

// What to do when no interface could be opened: name one, or get the permission to open it
// (the frame helper's group).
constexpr const char* kNoAdapterNextStep =
    "name the wired Ethernet interface the powerline adapter is cabled to with --interface IF "
    "(the list above says why each interface was left out); to open it without root, join the "
    "quillstream group: sudo usermod -aG quillstream $USER, then log in again";

// Whether quillstream-link, which sends and receives the raw frames, can be started by this user
// and holds CAP_NET_RAW.
nlohmann::json CheckPermission() {
  // Every result carries ok, missing and verdict, plus either a detail or a fix, which PrintCheck
  // prints when present.
  if (Options().simulate)
    return {{"ok", true},
            {"missing", nlohmann::json::array()},
            {"verdict", "not needed"},
            {"detail", "--simulate sends no raw frames"}};
  LinkBackend helper;
  // A failed start has two outcomes: an access problem supplies its own text as the fix, while any
  // other failure shows the helper's last error as a detail. `missing` stays empty in both, since
  // it names capabilities only.
  if (!helper.Start()) {
    if (!helper.AccessProblem().empty())
      return {{"ok", false},
              {"missing", nlohmann::json::array()},
              {"verdict", "not a member of the group quillstream"},
              {"fix", helper.AccessProblem()}};
    return {{"ok", false},
            {"missing", nlohmann::json::array()},
            {"verdict", "quillstream-link cannot be started"},
            {"detail", helper.LastError()}};
  }
  const std::string path = helper.HelperPath().string();
  // A helper that starts may still lack the capability, so its reported permissions are tested for
  // this one bit and the others are ignored.
  if ((helper.HelperPermissions() & kLinkHasNetRaw) != 0)
    return {{"ok", true},
            {"missing", nlohmann::json::array()},
            {"verdict", "ok"},
            {"detail", path + " holds CAP_NET_RAW"}};
  return {{"ok", false},
          {"missing", {"CAP_NET_RAW"}},
          {"verdict", "quillstream-link lacks CAP_NET_RAW"},
          {"fix", PermissionAdvice(path)}};
}

// Lists interfaces with a used flag and a verdict, from one of two sources: the backend's own
// names under --simulate, otherwise the --interface names followed by the survey.
nlohmann::json SurveyJson() {
  nlohmann::json list = nlohmann::json::array();
  if (Options().simulate) {
    std::vector<std::string> names;
    // Without a backend, `names` stays empty and so does the list.
    if (CurrentAdapterBackend() != nullptr) CurrentAdapterBackend()->Enumerate(names);
    for (const std::string& name : names)
      list.push_back({{"interface", name}, {"used", true}, {"verdict", "used (simulated)"}});
    return list;
  }
  const std::vector<std::string>& named = Options().interfaces;
  // Named interfaces get their rows from the option, not the survey, so a name the survey does not
  // know still appears with its problem. An empty problem text means the interface is usable.
  for (const std::string& name : named) {
    const std::string problem = NamedInterfaceProblem(name);
    list.push_back({{"interface", name},
                    {"used", problem.empty()},
                    {"verdict", problem.empty() ? "used (named with --interface)" : problem}});
  }
  // Named interfaces replace the default choice: every other one is left out for that reason.
  for (const InterfaceVerdict& verdict : SurveyInterfaces()) {
    // Already listed above; a second row could contradict the first.
    if (std::find(named.begin(), named.end(), verdict.name) != named.end()) continue;
    // Naming any interface turns off the default choice. With --interface eth1, a usable eth0 gets
    // used = false and "not named with --interface", whatever the survey says of it.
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
  // The restart must come first: the adapter records read below are its result, and its return
  // value becomes the report's localDeviceFound.
  anyFound = RestartEngine();
  nlohmann::json list = nlohmann::json::array();
  const EngineState& engine = Engine();
  for (int i = 0; i < engine.adapterCount; ++i) {
    const LocalAdapter& adapter = engine.adapters[i];
    nlohmann::json item = {{"adapter", FieldText(adapter.name)},
                           {"found", adapter.localPresent != 0}};
    if (adapter.localPresent != 0) {
      item["verdict"] = "a local device answers";
      // The text output prints kind and mac together once it sees mac, so both must be set in the
      // same branch.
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
  // The loop reads records and receive errors by adapter index, so closing waits until it is done.
  CloseAllAdapters();
  return list;
}

nlohmann::json LockJson() {
  const std::string& folder = Options().dataFolder;
  int holder = 0;
  std::string error;
  switch (ProbeInstanceLock(folder, holder, error)) {
    // Taken is the probe's view: it could get the lock, so no other copy holds it and the user
    // reads "free".
    case LockState::Taken:
      return {{"path", InstanceLockPath(folder)}, {"state", "free"}, {"verdict", "free"}};
    case LockState::HeldElsewhere: {
      // The holder's process ID may be unknown. With 4711 the verdict is "held by process 4711"
      // and holderPid is added; with 0 it is "held by another process" and holderPid is left out.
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

// `check` must hold a verdict, because indexing a const JSON object with a missing key is
// undefined behaviour; the optional keys are therefore tested with contains().
void PrintCheck(const char* title, const nlohmann::json& check) {
  std::printf("%s: %s", title, check["verdict"].get<std::string>().c_str());
  if (check.contains("detail")) std::printf(" (%s)", check["detail"].get<std::string>().c_str());
  std::printf("\n");
  if (check.contains("fix")) std::printf("  fix: %s\n", check["fix"].get<std::string>().c_str());
}

}  // namespace

// Gathers the whole report before printing, so JSON and text show the same findings. A failed
// check does not stop the later ones.
int RunDoctor() {
  // A negative code means carry on; zero or more is an exit code, returned before any check runs.
  int code = PrepareDataFolder(false);
  if (code < 0) code = InstallBackend();
  if (code >= 0) return code;

  nlohmann::json report;
  report["permission"] = CheckPermission();
  report["interfaces"] = SurveyJson();
  bool anyFound = false;
  // Sets anyFound, so it must run before the flag is stored on the next line.
  report["localDevices"] = LocalDevicesJson(anyFound);
  report["localDeviceFound"] = anyFound;
  // Asked after the local device check, once the engine has tried its adapters.
  const std::string problem = AccessProblem();
  if (!problem.empty()) report["accessProblem"] = problem;
  // Applies only when no adapter was opened. An adapter that opened but got no answer carries its
  // own cable advice instead.
  if (report["localDevices"].empty() && !Options().simulate)
    report["nextStep"] = kNoAdapterNextStep;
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
    if (report.contains("nextStep"))
      std::printf("  next step: %s\n", report["nextStep"].get<std::string>().c_str());
    // Text mode shows the lock path in the title, since PrintCheck does not print the `path` key.
    PrintCheck(("Single-instance lock " + InstanceLockPath(Options().dataFolder)).c_str(),
               report["lock"]);
  }
  // Only a local device's answer decides the code: a held lock or a failed permission check is
  // reported but does not change it.
  return anyFound ? kExitSuccess : kExitNoLocalDevice;
}

// The explicit return type is required: without it the lambda would return a plain function
// pointer and not convert to the type of Command::declare.
const Command kDoctorCommand{"doctor",
                             "Check why no device is found (sends frames to find the local "
                             "devices)",
                             [](CommandOptions&) -> std::function<int()> { return RunDoctor; }};

}  // namespace qs::cli
