/*
 * Builds the program's interface list from the kernel survey, adding each MAC; the list is cleared
 * first, so a failed survey leaves it empty.
 */
#include "link/listed_interfaces.h"

namespace qs {

bool ListInterfaces(std::vector<LinkInterface>& interfaces, const std::filesystem::path& root) {
  interfaces.clear();
  std::vector<InterfaceVerdict> verdicts;
  if (!SurveyInterfaces(verdicts, root)) return false;
  if (verdicts.size() > kMaxListedInterfaces) verdicts.resize(kMaxListedInterfaces);
  for (const InterfaceVerdict& verdict : verdicts) {
    LinkInterface entry;
    entry.name = verdict.name;
    entry.index = verdict.index;
    entry.use = verdict.use;
    // An interface whose address cannot be read stays listed, with hasMac false.
    entry.hasMac = ReadInterfaceMac(verdict.name, entry.mac, root);
    interfaces.push_back(entry);
  }
  return true;
}

}  // namespace qs
