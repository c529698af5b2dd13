// Which of the host's network interfaces the libpcap backend uses, and why the others are left
// out: physical wired Ethernet interfaces that are up (a device behind them in the kernel's
// interface directory), so bridges, veth pairs, bonds and tunnels of containers and virtual
// machines neither take the places of real adapters nor hear every reply twice. A bridge's
// physical ports are used instead of the bridge.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace qs {

inline const std::filesystem::path kInterfaceDirectory = "/sys/class/net";

enum class InterfaceUse {
  Used,
  Loopback,
  Wireless,
  NotEthernet,
  Bridge,
  Virtual,
  Down,
  NoCarrier,
  BeyondLimit
};

struct InterfaceVerdict {
  std::string name;
  int index = 0;  // the kernel's interface index
  InterfaceUse use = InterfaceUse::Used;
};

// "used", or the reason an interface is left out ("loopback", "wireless", "not Ethernet",
// "a bridge: its ports are used", "virtual: no device behind it", "down", "no carrier", "beyond
// the first 8 adapters").
const char* InterfaceUseText(InterfaceUse use);

// Every interface in `root`, in interface-index order, with its verdict; the first 8 usable ones
// are Used. False when the directory cannot be read.
bool SurveyInterfaces(std::vector<InterfaceVerdict>& verdicts,
                      const std::filesystem::path& root = kInterfaceDirectory);
std::vector<InterfaceVerdict> SurveyInterfaces();

// One interface as it is now: its index and verdict, without the limit of 8 (a usable one is Used
// whatever the others). False when no interface of that name exists.
bool InspectInterface(const std::string& name, InterfaceVerdict& verdict,
                      const std::filesystem::path& root = kInterfaceDirectory);

// True when `name` exists and is an Ethernet-type interface (veth and bridges included), whatever
// its state.
bool IsEthernetInterface(const std::string& name,
                         const std::filesystem::path& root = kInterfaceDirectory);

// The interface's hardware address; false when it cannot be read.
bool ReadInterfaceMac(const std::string& name, std::array<uint8_t, 6>& mac,
                      const std::filesystem::path& root = kInterfaceDirectory);

}  // namespace qs
