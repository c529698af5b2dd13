/*
 * Finds a file by name, preferring the one reachable from the current folder and falling back to
 * an installed folder worked out from the running program's location.
 */
#include "platform/shared_files.h"

#include <filesystem>
#include <system_error>

namespace qs {

std::string SharedDataDir() {
  std::error_code ec;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
  // The empty result tells LocateSharedFile that there is no folder to fall back to.
  if (ec) return {};
  // QS_SHARED_DATA_FROM_BIN: the shared-files folder relative to the programs' folder, from the
  // build's install directories.
  return (program.parent_path() / QS_SHARED_DATA_FROM_BIN).lexically_normal().string();
}

std::string LocateSharedFile(const std::string& name, const std::string& sharedDir) {
  std::error_code ec;
  // Anything existing under `name` wins, even a folder; the fallback must be a regular file.
  if (std::filesystem::exists(name, ec) || sharedDir.empty()) return name;
  const std::filesystem::path shared = std::filesystem::path(sharedDir) / name;
  return std::filesystem::is_regular_file(shared, ec) ? shared.string() : name;
}

std::string SharedFilePath(const std::string& name) {
  return LocateSharedFile(name, SharedDataDir());
}

}  // namespace qs
