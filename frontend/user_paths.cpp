#include "frontend/user_paths.h"

#include <filesystem>
#include <system_error>

#include "sim/sim_config.h"

namespace qs {

std::string PathFromStartFolder(const std::string& path) {
  if (path.empty()) return path;
  std::error_code ec;
  const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
  // Without a current folder the path is left as given; opening it then reports the problem.
  return ec ? path : absolute.string();
}

void AnchorUserPaths(StartupOptions& options) {
  options.capturePath = PathFromStartFolder(options.capturePath);
  if (!IsSimConfigText(options.simulateArgument))
    options.simulateArgument = PathFromStartFolder(options.simulateArgument);
}

}  // namespace qs
