/*
 * Reads a list of interface names and decides whether a name may be opened under it.
 * ReadAllowedInterfaces checks the file's kind, owner, mode and size before it parses any line,
 * and reports through the present flag, the names and the problem text. AllowedRefusal tests these
 * in order: an absent file refuses nothing, a problem refuses every name, and otherwise only
 * listed names pass.
 */
#include "link/allowed_interfaces.h"

#include <net/if.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>

namespace qs {

namespace {

// The file is read only up to this size: a list of interface names is short.
constexpr std::uintmax_t kMaxFileSize = 65536;

// Without a "#", find gives npos and substr keeps the whole line. The \r is trimmed so that CRLF
// line ends do not become part of a name.
std::string Trimmed(const std::string& line) {
  const size_t hash = line.find('#');
  const std::string kept = line.substr(0, hash);
  const size_t first = kept.find_first_not_of(" \t\r");
  if (first == std::string::npos) return {};
  const size_t last = kept.find_last_not_of(" \t\r");
  return kept.substr(first, last - first + 1);
}

// IFNAMSIZ includes the terminating zero, so the longest name accepted is one character shorter.
bool ValidName(const std::string& name) {
  if (name.empty() || name.size() >= IFNAMSIZ || name == "." || name == "..") return false;
  return std::none_of(name.begin(), name.end(), [](char c) {
    return c == '/' || c == ':' || static_cast<unsigned char>(c) <= ' ' ||
           static_cast<unsigned char>(c) >= 0x7F;
  });
}

}  // namespace

AllowedInterfaces ReadAllowedInterfaces(const std::filesystem::path& file) {
  AllowedInterfaces allowed;
  struct stat info {};
  // lstat does not follow a symbolic link, so a link at this path fails the regular-file test
  // below.
  if (lstat(file.c_str(), &info) != 0) {
    // Only ENOENT counts as no file; after any other error the list is present with a problem,
    // which refuses every name.
    if (errno == ENOENT) return allowed;
    allowed.present = true;
    allowed.problem = std::strerror(errno);
    return allowed;
  }
  allowed.present = true;
  if (!S_ISREG(info.st_mode)) {
    allowed.problem = "not a regular file";
  } else if (info.st_uid != 0 || (info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    allowed.problem = "not owned by root, or writable by others than root";
  } else if (static_cast<std::uintmax_t>(info.st_size) > kMaxFileSize) {
    allowed.problem = "longer than 64 KiB";
  }
  if (!allowed.problem.empty()) return allowed;
  std::ifstream in(file);
  if (!in) {
    allowed.problem = "cannot be read";
    return allowed;
  }
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    const std::string name = Trimmed(line);
    if (name.empty()) continue;
    if (!ValidName(name)) {
      allowed.problem = "line " + std::to_string(number) + " is not an interface name";
      // One bad line voids the whole list, including the names read before it.
      allowed.names.clear();
      return allowed;
    }
    allowed.names.push_back(name);
  }
  return allowed;
}

std::string AllowedRefusal(const AllowedInterfaces& allowed, const std::filesystem::path& file,
                           const std::string& name) {
  if (!allowed.present) return {};
  if (!allowed.problem.empty())
    return name + ": " + file.string() + " " + allowed.problem + "; no interface may be opened";
  if (std::find(allowed.names.begin(), allowed.names.end(), name) == allowed.names.end())
    return name + ": not among the interfaces " + file.string() + " allows";
  return {};
}

}  // namespace qs
