#include "frontend/startup.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#include "adapter/adapter_link.h"
#include "adapter/link_backend.h"
#include "engine/model/device_model.h"
#include "frontend/frame_capture.h"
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

}  // namespace

std::string PrepareDataFolder(const StartupOptions& options, bool writes) {
  const std::string& dir = options.dataDir;
  if (!dir.empty()) {
    // Missing folders are made private from the start (mode 0700), parents included.
    std::string error;
    if (!CreatePrivateFolders(dir, error)) return "cannot create the data folder " + error;
    if (::chdir(dir.c_str()) != 0)
      return "cannot use the data folder " + dir + ": " + std::strerror(errno);
  }
  std::string error;
  if ((writes || !dir.empty()) && !FolderWritable(error)) {
    std::error_code ignored;
    const std::string shown = dir.empty() ? std::filesystem::current_path(ignored).string() : dir;
    return "cannot write in the data folder " + shown + ": " + error +
           "\nChoose a folder you can write with --data-dir.";
  }
  return {};
}

void LoadProfile(const StartupOptions& options) {
  LoadBrandingProfile();
  // The device list starts sorted by its first sort column, ascending; autoScan sets the gate.
  Database().sortAscending = 1;
  Database().sortColumn = 1;
  SetScanningEnabled(Profile().autoScan);
  if (options.scanPeriod > 0) Profile().scanPeriod = options.scanPeriod;
}

LockState TryInstanceLock(int& holder) {
  std::string error;
  const LockState state = TakeInstanceLock(holder, error);
  if (state != LockState::Unavailable) return state;
  std::fprintf(stderr, "%s: no single-instance lock (%s); going on without.\n",
               program_invocation_short_name, error.c_str());
  return LockState::Taken;
}

LockOutcome TakeSingleInstanceLock() {
  int holder = 0;
  LockState state = TryInstanceLock(holder);
  if (state == LockState::HeldElsewhere && AskHolderToStepAside(holder, kHandOverWaitMs, [&] {
        return TryInstanceLock(holder) == LockState::Taken;
      }))
    state = LockState::Taken;
  if (state == LockState::Taken) return {state, {}};
  const std::string text =
      FieldText(Profile().productName) + " is already running.\nOnly one copy can run at a time.";
  Notice().MessageBox(nullptr, text.c_str(), "Attention!", NoticeIcon::Error, NoticeButtons::Ok);
  if (holder <= 0) return {state, {}};
  return {state, "process " + std::to_string(holder) + " holds " + InstanceLockPath()};
}

std::string InstallBackend(const StartupOptions& options) {
  std::unique_ptr<AdapterBackend> backend;
  if (options.simulate) {
    SimConfig config;
    std::string error;
    if (!LoadSimConfig(options.simulateArgument, config, error)) return "--simulate: " + error;
    backend = std::make_unique<SimBackend>(std::make_shared<SimNetwork>(config));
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
  return {};
}

}  // namespace qs
