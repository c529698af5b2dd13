/*
 * Tests whether an adapter can be opened and words the reason when none can. CheckAdapters first
 * looks at each interface named in the options and stops there if one is unusable. Otherwise it
 * opens and closes the adapters once, and when none opened it builds the answer from the backend's
 * access problem or last error. The interface survey supplies the list of usable interfaces that
 * ends or follows these reasons outside simulation.
 */
#include "frontend/adapter_check.h"

#include <filesystem>
#include <vector>

#include "adapter/adapter_link.h"
#include "adapter/interface_survey.h"
#include "engine/model/device_model.h"

namespace qs {

namespace {

// "Usable interfaces: eth0, eth1." or, without one, every interface with the reason it is left out.
std::string UsableInterfaces() {
  std::string used, leftOut;
  for (const InterfaceVerdict& verdict : SurveyInterfaces()) {
    if (verdict.use == InterfaceUse::Used) {
      used += (used.empty() ? "" : ", ") + verdict.name;
    } else {
      leftOut +=
          (leftOut.empty() ? "" : "; ") + verdict.name + ": " + InterfaceUseText(verdict.use);
    }
  }
  if (!used.empty()) return "Usable interfaces: " + used + ".";
  return "No usable wired Ethernet interface" + (leftOut.empty() ? "" : " (" + leftOut + ")") + ".";
}

}  // namespace

std::string NamedInterfaceProblem(const std::string& name) {
  if (IsEthernetInterface(name)) return {};
  std::error_code ignored;
  // A slash is refused before the lookup: a name such as "../x" would lead the joined path out of
  // the interface directory, where it could match an unrelated entry.
  if (name.find('/') != std::string::npos ||
      !std::filesystem::exists(kInterfaceDirectory / name, ignored))
    return "no such network interface";
  for (const InterfaceVerdict& verdict : SurveyInterfaces())
    if (verdict.name == name)
      return std::string("not an Ethernet interface (") + InterfaceUseText(verdict.use) + ")";
  return "not an Ethernet interface";
}

AdapterCheck CheckAdapters(const StartupOptions& options) {
  std::string named;
  if (!options.simulate)
    for (const std::string& name : options.interfaces) {
      // Problems are gathered over all names, so a single run reports each bad interface on its
      // own line.
      const std::string problem = NamedInterfaceProblem(name);
      if (!problem.empty()) named += "--interface " + name + ": " + problem + "\n";
    }
  if (!named.empty()) return {AdapterAccess::Refused, named + UsableInterfaces()};

  OpenAllAdapters();
  const bool opened = Engine().adapterCount > 0;
  CloseAllAdapters();
  if (opened) return {};
  const AdapterBackend* backend = CurrentAdapterBackend();
  const std::string access = backend != nullptr ? backend->AccessProblem() : "";
  const std::string error = backend != nullptr ? backend->LastError() : "";
  if (!access.empty())
    return {AdapterAccess::Refused, access + (options.simulate ? "" : "\n" + UsableInterfaces())};
  // The named interfaces passed the check above, so failing to open any of them is a refusal, not
  // NoneYet.
  if (!options.interfaces.empty() && !options.simulate)
    return {AdapterAccess::Refused,
            "Cannot open the network interface " + error + "\n" + UsableInterfaces()};
  std::string problem =
      options.simulate ? "The simulated network offers no adapter." : UsableInterfaces();
  if (!error.empty()) problem += "\nCannot open the network interface " + error;
  return {AdapterAccess::NoneYet,
          problem + (options.simulate ? "" : "\nName an interface with --interface IF.")};
}

}  // namespace qs
