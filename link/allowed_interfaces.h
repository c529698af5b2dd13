// The administrator's list of the interfaces the group may open through quillstream-link,
// /etc/quillstream/link.conf: one interface name per line; blank lines and text after "#" are
// ignored. Without the file every physical Ethernet interface may be opened. The file must be a
// regular file of root's that nobody else may write, and every line a valid name; otherwise no
// interface may be opened until it is fixed, so a mistake never opens more than the
// administrator meant.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace qs {

inline const std::filesystem::path kAllowedInterfacesFile = "/etc/quillstream/link.conf";

struct AllowedInterfaces {
  bool present = false;            // the file exists: only `names` may be opened
  std::vector<std::string> names;  // the interfaces it lists
  std::string problem;             // why the file cannot be used, empty when it can
};

AllowedInterfaces ReadAllowedInterfaces(const std::filesystem::path& file);

// Why `name` may not be opened under `allowed`; empty when it may.
std::string AllowedRefusal(const AllowedInterfaces& allowed, const std::filesystem::path& file,
                           const std::string& name);

}  // namespace qs
