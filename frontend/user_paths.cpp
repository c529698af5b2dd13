#include "frontend/user_paths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "sim/sim_config.h"

namespace qs {

namespace {

// An environment variable's value; empty when it is unset.
std::string Variable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// The folder that holds the default data folder: $XDG_DATA_HOME, or ~/.local/share.
std::string DataHome() {
  const std::string dataHome = Variable("XDG_DATA_HOME");
  // Relative paths in XDG variables are invalid and ignored.
  if (dataHome.starts_with('/')) return dataHome;
  std::string home = Variable("HOME");
  if (home.empty()) {
    const passwd* user = ::getpwuid(::geteuid());
    if (user == nullptr || user->pw_dir == nullptr) return {};
    home = user->pw_dir;
  }
  return home + "/.local/share";
}

}  // namespace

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

std::string ChosenDataFolder(const StartupOptions& options) {
  if (!options.dataDir.empty()) return PathFromStartFolder(options.dataDir);
  std::string folder = PathFromStartFolder(Variable("QS_DATA_DIR"));
  if (folder.empty()) {
    const std::string dataHome = DataHome();
    if (dataHome.empty()) return {};
    folder = dataHome + "/quillstream";
  }
  return options.simulate ? folder + "/simulated" : folder;
}

}  // namespace qs
