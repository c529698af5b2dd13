/*
 * Gathers a snapshot of the host from system calls, the user database, libpcap and the ethtool
 * ioctl. QueryHostFacts runs the single queries one after another, and a query that fails leaves a
 * placeholder text or zeros in its own fields without stopping the rest. CurrentHostFacts puts a
 * replaceable source, kept in Platform(), in front of it. Kernel release and program version share
 * one tolerant number parser.
 */
#include "platform/host_facts.h"

#include <linux/ethtool.h>
#include <linux/sockios.h>
#include <net/if.h>
#include <pcap/pcap.h>
#include <pwd.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstring>

#include "platform/platform_services.h"
#include "platform/program_version.h"

namespace qs {

namespace {

constexpr const char* kUnknown = "Unknown";
constexpr const char* kNotPresent = "Not Present";

// Reads the digits at `pos` as a non-negative number (clamped to INT_MAX) and moves past them.
int ReadNumber(const std::string& text, size_t& pos) {
  long long value = 0;
  while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos]))) {
    value = value * 10 + (text[pos] - '0');
    // Clamping at each digit keeps the next multiplication within long long, while the loop still
    // consumes the whole digit run, so pos ends on the separator.
    if (value > INT_MAX) value = INT_MAX;
    ++pos;
  }
  return static_cast<int>(value);
}

// Up to `count` dot-separated numbers from the start of `text`; the rest stay 0.
std::vector<int> LeadingNumbers(const std::string& text, size_t count) {
  // The result holds count elements whatever the text, so callers may index it unchecked. With
  // count 3, "5.10-rc1" gives 5, 10, 0: the '-' after 10 ends the loop.
  std::vector<int> numbers(count, 0);
  size_t pos = 0;
  for (size_t i = 0; i < count; ++i) {
    if (pos >= text.size() || !std::isdigit(static_cast<unsigned char>(text[pos]))) break;
    numbers[i] = ReadNumber(text, pos);
    if (pos >= text.size() || text[pos] != '.') break;
    ++pos;
  }
  return numbers;
}

std::string ComputerName() {
  char name[HOST_NAME_MAX + 1] = {};
  // The last byte is withheld from the call and stays zero, so even a truncated name is
  // terminated.
  if (gethostname(name, sizeof name - 1) != 0 || name[0] == '\0') return kUnknown;
  return name;
}

std::string UserName() {
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf returns -1 when the system states no limit, hence the fallback size.
  std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  // A user without an entry gives result 0 with found null, so both are checked. pw_name points
  // into buffer; returning a std::string copies it in time.
  if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
      found->pw_name && found->pw_name[0] != '\0')
    return found->pw_name;
  char login[LOGIN_NAME_MAX + 1] = {};
  if (getlogin_r(login, sizeof login) == 0 && login[0] != '\0') return login;
  return kUnknown;
}

}  // namespace

// Windows reports the processor as a PROCESSOR_* number; the same numbers stand for the same
// processors here:
//   x86_64, amd64            8664   PROCESSOR_AMD_X8664
//   i386                      386   PROCESSOR_INTEL_386
//   i486                      486   PROCESSOR_INTEL_486
//   i586, i686                586   PROCESSOR_INTEL_PENTIUM
//   ia64                     2200   PROCESSOR_INTEL_IA64
//   arm, armv5..armv7        2577   PROCESSOR_ARM
//   aarch64, arm64          43620   0xAA64, the ARM64 machine number
//   anything else               0
int ProcessorType(const std::string& machine) {
  struct Row {
    const char* machine;
    int type;
  };
  static constexpr Row kTable[] = {
      {"x86_64", 8664}, {"amd64", 8664}, {"i386", 386},       {"i486", 486},     {"i586", 586},
      {"i686", 586},    {"ia64", 2200},  {"aarch64", 0xAA64}, {"arm64", 0xAA64},
  };
  for (const Row& row : kTable)
    if (machine == row.machine) return row.type;
  // Must come after the table: "arm64" also starts with "arm" and would get 2577. Names such as
  // "armv7l" end up here.
  if (machine.rfind("arm", 0) == 0) return 2577;
  return 0;
}

KernelVersion ParseKernelRelease(const std::string& release) {
  std::vector<int> n = LeadingNumbers(release, 3);
  return KernelVersion{n[0], n[1], n[2]};
}

std::string ProgramVersionText(const std::string& version) {
  std::vector<int> n = LeadingNumbers(version, 4);
  // Four numbers of at most 10 digits plus 11 fixed characters and the terminator need 52 bytes.
  char text[72];
  std::snprintf(text, sizeof text, "V%d.%d, Build %d.%d", n[0], n[1], n[2], n[3]);
  return text;
}

std::string DriverVersionText(const std::string& interfaceName) {
  // The name must be shorter than ifr_name, because the copy below brings no terminator and relies
  // on the zeroed request for it.
  if (interfaceName.empty() || interfaceName.size() >= IFNAMSIZ) return kNotPresent;
  int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return kNotPresent;
  ethtool_drvinfo info{};
  info.cmd = ETHTOOL_GDRVINFO;
  ifreq request{};
  std::memcpy(request.ifr_name, interfaceName.data(), interfaceName.size());
  request.ifr_data = reinterpret_cast<char*>(&info);
  int result = ioctl(fd, SIOCETHTOOL, &request);
  close(fd);
  if (result != 0) return kNotPresent;
  // The driver fields are fixed-size arrays, so the length is bounded in case one is filled
  // without a terminator.
  std::string driver(info.driver, strnlen(info.driver, sizeof info.driver));
  std::string version(info.version, strnlen(info.version, sizeof info.version));
  if (driver.empty()) return kNotPresent;
  return version.empty() ? driver : driver + " " + version;
}

HostFacts QueryHostFacts(const std::vector<std::string>& interfaceNames) {
  HostFacts facts;
  facts.computerName = ComputerName();
  facts.userName = UserName();
  utsname system{};
  if (uname(&system) == 0) {
    facts.processorType = ProcessorType(system.machine);
    facts.osName = system.sysname;
    KernelVersion kernel = ParseKernelRelease(system.release);
    facts.osMajor = kernel.major;
    facts.osMinor = kernel.minor;
    facts.osBuild = kernel.build;
  } else {
    facts.osName = kUnknown;
  }
  facts.programVersion = ProgramVersionText(QS_VERSION);
  facts.libraryName = "libpcap";
  facts.libraryVersion = pcap_lib_version();
  for (const std::string& name : interfaceNames)
    facts.drivers.push_back(DriverFact{name, DriverVersionText(name)});
  return facts;
}

void SetHostFactsSource(HostFactsSource source) {
  Platform().hostFacts = std::move(source);
}

HostFacts CurrentHostFacts(const std::vector<std::string>& interfaceNames) {
  // An installed source replaces the whole answer; the system is not queried then.
  if (Platform().hostFacts) return Platform().hostFacts(interfaceNames);
  return QueryHostFacts(interfaceNames);
}

}  // namespace qs
