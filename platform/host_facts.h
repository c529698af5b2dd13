// What the diagnostics report tells about the host: computer and user name, processor, operating
// system, our own version, the capture library's version and each adapter's kernel driver.
// Tests install a fixed source so the report's text is stable.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace qs {

// The kernel driver behind one opened adapter: its interface name and "driver version" text, or
// "Not Present" when the driver query fails.
struct DriverFact {
  std::string interfaceName;
  std::string versionText;
};

struct HostFacts {
  std::string computerName;  // "Unknown" when the query fails
  std::string userName;      // "Unknown" when the query fails
  int processorType = 0;     // the number Windows reports for this processor, see ProcessorType
  std::string osName;        // "Linux"
  int osMajor = 0;
  int osMinor = 0;
  int osBuild = 0;
  std::string programVersion;       // "V0.1, Build 0.0"
  std::string libraryName;          // "libpcap"
  std::string libraryVersion;       // the library's own version text
  std::vector<DriverFact> drivers;  // one per interface asked about, in that order
};

// Asks the running system; `interfaceNames` are the opened adapters' names.
HostFacts QueryHostFacts(const std::vector<std::string>& interfaceNames);

// Who answers CurrentHostFacts: nullptr goes back to QueryHostFacts.
using HostFactsSource = std::function<HostFacts(const std::vector<std::string>& interfaceNames)>;
void SetHostFactsSource(HostFactsSource source);
HostFacts CurrentHostFacts(const std::vector<std::string>& interfaceNames);

// The Windows processor-type number for a uname machine name ("x86_64" -> 8664), 0 when unknown.
int ProcessorType(const std::string& machine);

struct KernelVersion {
  int major = 0;
  int minor = 0;
  int build = 0;
};
// The first three numbers of a kernel release ("6.1.0-25-amd64" -> 6, 1, 0); missing ones are 0.
KernelVersion ParseKernelRelease(const std::string& release);

// "V%d.%d, Build %d.%d" from a dotted version of up to four numbers ("0.1.0" -> V0.1, Build 0.0).
std::string ProgramVersionText(const std::string& version);

// "driver version" of an interface's kernel driver through the ethtool driver query, or
// "Not Present".
std::string DriverVersionText(const std::string& interfaceName);

}  // namespace qs
