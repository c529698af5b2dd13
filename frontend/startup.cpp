#include "frontend/startup.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#include "adapter/adapter_link.h"
#include "adapter/link_backend.h"
#include "engine/av_poll.h"
#include "engine/model/device_model.h"
#include "frontend/frame_capture.h"
#include "frontend/user_paths.h"
#include "platform/lock_hand_over.h"
#include "platform/safe_file.h"
#include "platform/user_notice.h"
#include "protocol/field_text.h"
#include "sim/sim_config.h"
#include "sim/sim_link.h"
#include "store/branding_profile.h"
#include "store/device_database.h"

namespace qs {

namespace {

// How long a copy waits for a holder that agreed to step aside: it saves the database and closes
// its adapters first.
constexpr int kHandOverWaitMs = 10000;

// Whether a file can be created in the current folder (a real attempt: permissions, read-only
// mounts and special file systems all count).
bool FolderWritable(std::string& error) {
  char name[] = ".quillstream-write-check-XXXXXX";
  const int fd = ::mkstemp(name);
  if (fd < 0) {
    error = std::strerror(errno);
    return false;
  }
  ::close(fd);
  ::unlink(name);
  return true;
}

// Why the data folder just changed into cannot hold the programs' files, with the fix; empty
// when it is the user's own and no one else may write in it. Like ssh's StrictModes: whoever else
// may write there could plant or swap the database, the lock or the link history's -wal file.
std::string UntrustedFolderProblem(const std::string& dir) {
  struct stat info {};
  if (::stat(".", &info) != 0)
    return "cannot use the data folder " + dir + ": " + std::strerror(errno);
  const std::string problem = PrivateFolderProblem(info);
  if (problem.empty()) return {};
  const std::string fix =
      info.st_uid != ::geteuid()
          ? "choose a folder of your own with --data-dir, QS_DATA_DIR or XDG_DATA_HOME."
          : "make it yours alone with: chmod 700 " + dir +
                "\n(or choose another folder with --data-dir).";
  return "the data folder " + dir + " is refused: " + problem +
         ".\nThe programs keep private files there (the database, the lock, the link history); " +
         fix;
}

}  // namespace

std::string PrepareDataFolder(StartupOptions& options, bool writes) {
  const std::string& dir = options.dataFolder = ChosenDataFolder(options);
  if (dir.empty())
    return "no data folder: neither $HOME nor the user database names a home folder.\nChoose a "
           "folder with --data-dir.";
  std::error_code missing;
  if (!writes && !std::filesystem::is_directory(dir, missing)) return {};
  // Missing folders are made private from the start (mode 0700), parents included.
  std::string error;
  if (writes && !CreatePrivateFolders(dir, error)) return "cannot create the data folder " + error;
  if (::chdir(dir.c_str()) != 0)
    return "cannot use the data folder " + dir + ": " + std::strerror(errno);
  // Checked where the program now stands, so a folder swapped under the name meanwhile counts.
  if (std::string problem = UntrustedFolderProblem(dir); !problem.empty()) return problem;
  if (writes && !FolderWritable(error))
    return "cannot write in the data folder " + dir + ": " + error +
           "\nChoose a folder you can write with --data-dir.";
  return {};
}

void LoadProfile(const StartupOptions& options) {
  // By its full name: a command that only reads may stand outside a folder that does not exist
  // yet, and must not read a profile from wherever it was started.
  LoadBrandingProfile(options.dataFolder.empty() ? std::string(kProfileFileName)
                                                 : options.dataFolder + "/" + kProfileFileName);
  // The device list starts sorted by its first sort column, ascending; autoScan sets the gate.
  Database().sortAscending = 1;
  Database().sortColumn = 1;
  SetScanningEnabled(Profile().autoScan);
  if (options.scanPeriod > 0) Profile().scanPeriod = options.scanPeriod;
}

std::string LockRefusal(const std::string& error) {
  return "cannot take the single-instance lock: " + error +
         ".\nNo copy runs without it: remove what is in the way once no copy runs there, or "
         "choose another data folder with --data-dir.";
}

LockOutcome TakeSingleInstanceLock(const std::string& folder, bool raiseHolder) {
  int holder = 0;
  std::string error;
  LockState state = TakeInstanceLock(folder, holder, error);
  if (state == LockState::HeldElsewhere &&
      AskHolderToStepAside(folder, holder, kHandOverWaitMs, [&] {
        state = TakeInstanceLock(folder, holder, error);
        return state == LockState::Taken;
      }))
    state = LockState::Taken;
  if (state == LockState::Taken) return {state, {}, false};
  if (state == LockState::Unavailable) return {state, LockRefusal(error), false};
  if (raiseHolder && AskHolderToRaise(folder, holder, kHandOverWaitMs)) return {state, {}, true};
  const std::string text =
      FieldText(Profile().productName) + " is already running.\nOnly one copy can run at a time.";
  Notice().MessageBox(nullptr, text.c_str(), "Attention!", NoticeIcon::Error, NoticeButtons::Ok);
  if (holder <= 0) return {state, {}, false};
  return {state, "process " + std::to_string(holder) + " holds " + InstanceLockPath(folder), false};
}

std::string InstallBackend(const StartupOptions& options) {
  std::unique_ptr<AdapterBackend> backend;
  if (options.simulate) {
    SimConfig config;
    std::string error;
    if (!LoadSimConfig(options.simulateArgument, config, error)) return "--simulate: " + error;
    auto network = std::make_shared<SimNetwork>(config);
    network->SetLogLimit(0);  // nothing in the programs reads the frame logs
    backend = std::make_unique<SimBackend>(std::move(network));
  } else {
    backend = std::make_unique<LinkBackend>(options.interfaces);
  }
  if (!options.capturePath.empty()) {
    std::string error;
    auto capture =
        CaptureBackend::Create(std::move(backend), options.capturePath, options.captureKeys, error);
    // The capture library's error names the file already.
    if (capture == nullptr) return "--capture: " + error;
    backend = std::move(capture);
  }
  SetAdapterBackend(std::move(backend));
  // The programs manage both families: the AV poll runs beside the 1.0 scan cycle.
  SetAvPolling(true);
  return {};
}

}  // namespace qs
