/*
 * Judges network interfaces by reading small attribute files below a root directory, which a
 * caller can replace with another one. Classify turns one interface's files into a verdict;
 * SurveyInterfaces applies it to the whole directory, sorts the result and then enforces the
 * limit, while InspectInterface applies it to a single name. Nothing is cached, so each call shows
 * the state at that moment. Names are checked before they become part of a path.
 */
#include "adapter/interface_survey.h"

#include <net/if.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <system_error>

namespace qs {

namespace {

constexpr int kEthernetType = 1;    // ARPHRD_ETHER
constexpr int kLoopbackType = 772;  // ARPHRD_LOOPBACK
constexpr size_t kUsedLimit = 8;

// Interface names come from the command line too: keep them to one path component.
bool ValidInterfaceName(const std::string& name) {
  // IFNAMSIZ counts the terminating zero, so a name has at most 15 characters. A slash could lead
  // the path out of the root, and an absolute name would replace the root altogether.
  return !name.empty() && name.size() < IFNAMSIZ && name != "." && name != ".." &&
         name.find('/') == std::string::npos;
}

bool ReadLine(const std::filesystem::path& file, std::string& line) {
  std::ifstream in(file);
  return static_cast<bool>(std::getline(in, line));
}

// A number from a one-line attribute file (decimal, or hexadecimal with 0x); -1 when unreadable.
long ReadNumber(const std::filesystem::path& file) {
  std::string line;
  if (!ReadLine(file, line)) return -1;
  char* end = nullptr;
  long value = std::strtol(line.c_str(), &end, 0);
  // Text after the number is ignored; a line with no number at its start gives -1, like a missing
  // file.
  return end == line.c_str() ? -1 : value;
}

// The first matching test wins, so the order matters. Wireless is tested before the type because
// Wi-Fi interfaces commonly report the Ethernet type as well, and the bridge before the device
// because a bridge would otherwise count as virtual.
InterfaceUse Classify(const std::filesystem::path& dir) {
  long type = ReadNumber(dir / "type");
  long flags = ReadNumber(dir / "flags");
  // Unreadable flags must not stay -1, which has every bit set and would read as loopback. As 0
  // they read as down.
  if (flags < 0) flags = 0;
  std::error_code ec;
  if (type == kLoopbackType || (flags & IFF_LOOPBACK) != 0) return InterfaceUse::Loopback;
  if (std::filesystem::exists(dir / "wireless", ec) ||
      std::filesystem::exists(dir / "phy80211", ec))
    return InterfaceUse::Wireless;
  if (type != kEthernetType) return InterfaceUse::NotEthernet;
  if (std::filesystem::exists(dir / "bridge", ec)) return InterfaceUse::Bridge;
  if (!std::filesystem::exists(dir / "device", ec)) return InterfaceUse::Virtual;
  // Flags of 0x1003 have the lowest bit, IFF_UP, set; 0x1002 does not and gives Down.
  if ((flags & IFF_UP) == 0) return InterfaceUse::Down;
  // Drivers that do not track their link report "unknown" and work like "up".
  std::string state;
  // If the file cannot be read, the state stays empty and the verdict is NoCarrier.
  ReadLine(dir / "operstate", state);
  if (state != "up" && state != "unknown") return InterfaceUse::NoCarrier;
  return InterfaceUse::Used;
}

}  // namespace

const char* InterfaceUseText(InterfaceUse use) {
  switch (use) {
    case InterfaceUse::Used:
      return "used";
    case InterfaceUse::Loopback:
      return "loopback";
    case InterfaceUse::Wireless:
      return "wireless";
    case InterfaceUse::NotEthernet:
      return "not Ethernet";
    case InterfaceUse::Bridge:
      return "a bridge: its ports are used";
    case InterfaceUse::Virtual:
      return "virtual: no device behind it";
    case InterfaceUse::Down:
      return "down";
    case InterfaceUse::NoCarrier:
      return "no carrier";
    case InterfaceUse::BeyondLimit:
      return "beyond the first 8 adapters";
  }
  return "unknown";
}

bool SurveyInterfaces(std::vector<InterfaceVerdict>& verdicts, const std::filesystem::path& root) {
  verdicts.clear();
  std::error_code ec;
  std::filesystem::directory_iterator it(root, ec);
  if (ec) return false;
  for (const auto& entry : it) {
    std::string name = entry.path().filename().string();
    if (!ValidInterfaceName(name)) continue;
    InterfaceVerdict verdict;
    verdict.name = name;
    // An entry without this file gets index -1 and sorts to the front.
    verdict.index = static_cast<int>(ReadNumber(entry.path() / "ifindex"));
    verdict.use = Classify(entry.path());
    verdicts.push_back(verdict);
  }
  // Directory order is unspecified; sorting first makes the choice of the first 8 repeatable.
  std::sort(verdicts.begin(), verdicts.end(),
            [](const InterfaceVerdict& a, const InterfaceVerdict& b) {
              return a.index != b.index ? a.index < b.index : a.name < b.name;
            });
  size_t used = 0;
  for (InterfaceVerdict& verdict : verdicts) {
    if (verdict.use != InterfaceUse::Used) continue;
    // With ten usable interfaces, the two with the highest indexes are changed to BeyondLimit.
    if (++used > kUsedLimit) verdict.use = InterfaceUse::BeyondLimit;
  }
  return true;
}

std::vector<InterfaceVerdict> SurveyInterfaces() {
  std::vector<InterfaceVerdict> verdicts;
  SurveyInterfaces(verdicts);
  return verdicts;
}

bool InspectInterface(const std::string& name, InterfaceVerdict& verdict,
                      const std::filesystem::path& root) {
  std::error_code ec;
  // Entries in the kernel's directory are symbolic links, which is_directory follows.
  if (!ValidInterfaceName(name) || !std::filesystem::is_directory(root / name, ec)) return false;
  verdict.name = name;
  verdict.index = static_cast<int>(ReadNumber(root / name / "ifindex"));
  verdict.use = Classify(root / name);
  return true;
}

bool IsEthernetInterface(const std::string& name, const std::filesystem::path& root) {
  return ValidInterfaceName(name) && ReadNumber(root / name / "type") == kEthernetType;
}

bool ReadInterfaceMac(const std::string& name, std::array<uint8_t, 6>& mac,
                      const std::filesystem::path& root) {
  std::string line;
  if (!ValidInterfaceName(name) || !ReadLine(root / name / "address", line)) return false;
  unsigned v[6] = {};
  char tail = 0;
  // The final %c catches anything behind the sixth byte: a longer address gives 7 conversions and
  // is refused. `mac` is written only after a full match.
  if (std::sscanf(line.c_str(), "%2x:%2x:%2x:%2x:%2x:%2x%c", &v[0], &v[1], &v[2], &v[3], &v[4],
                  &v[5], &tail) != 6)
    return false;
  for (int i = 0; i < 6; ++i) mac[i] = static_cast<uint8_t>(v[i]);
  return true;
}

}  // namespace qs
