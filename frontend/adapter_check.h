// Whether the adapters the options ask for can be opened at all, found before any frame is sent,
// so a missing interface or a missing permission is named as such instead of reading as "no
// local device answered".
#pragma once

#include <string>

#include "frontend/startup.h"

namespace qs {

enum class AdapterAccess {
  Open,     // at least one adapter opened, and every interface named with --interface exists
  Refused,  // a named interface is missing or not Ethernet, or the permission is missing
  NoneYet,  // nothing to open now: no usable interface on this computer (one may come later)
};

struct AdapterCheck {
  AdapterAccess access = AdapterAccess::Open;
  // Refused, NoneYet: the reason, the permission's first, then the usable interfaces.
  std::string problem;
};

// Why an interface named with --interface cannot be used ("no such network interface", "not an
// Ethernet interface (loopback)"); empty when it is an Ethernet interface.
std::string NamedInterfaceProblem(const std::string& name);

// Opens every adapter of the installed backend once and closes them again; sends nothing.
AdapterCheck CheckAdapters(const StartupOptions& options);

}  // namespace qs
