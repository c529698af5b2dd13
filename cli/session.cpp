#include "cli/session.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#include "adapter/adapter_link.h"
#include "adapter/pcap_link.h"
#include "adapter/sim_link.h"
#include "cli/exit_codes.h"
#include "cli/frame_capture.h"
#include "engine/model/device_model.h"
#include "engine/scan_cycle.h"
#include "platform/instance_lock.h"
#include "platform/timer.h"
#include "sim/sim_config.h"
#include "store/branding_profile.h"
#include "store/device_database.h"
#include "store/vendor_prefix_list.h"
#include "ui/model/device_list.h"
#include "ui/model/device_list_model_view.h"
#include "ui/model/device_rows.h"
#include "ui/model/field_text.h"
#include "ui/model/local_device_rows.h"
#include "ui/model/main_page.h"
#include "ui/model/quality_grade.h"

namespace qs::cli {

namespace {

GlobalOptions g_options;
PcapBackend* g_pcap = nullptr;
DeviceListModelView g_listView;
volatile std::sig_atomic_t g_interrupted = 0;
bool g_cycleEnded = false;

void OnInterrupt(int) {
  g_interrupted = 1;
}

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

GlobalOptions& Options() {
  return g_options;
}

int PrepareDataFolder(bool writes) {
  const std::string& dir = g_options.dataDir;
  if (!dir.empty()) {
    std::error_code ec;
    if (!std::filesystem::is_directory(dir, ec)) {
      std::filesystem::create_directories(dir, ec);
      if (ec) {
        std::fprintf(stderr, "quillstream-cli: cannot create the data folder %s: %s\n", dir.c_str(),
                     ec.message().c_str());
        return kExitUsage;
      }
      ::chmod(dir.c_str(), 0700);
    }
    if (::chdir(dir.c_str()) != 0) {
      std::fprintf(stderr, "quillstream-cli: cannot use the data folder %s: %s\n", dir.c_str(),
                   std::strerror(errno));
      return kExitUsage;
    }
  }
  std::string error;
  if ((writes || !dir.empty()) && !FolderWritable(error)) {
    std::error_code ignored;
    const std::string shown = dir.empty() ? std::filesystem::current_path(ignored).string() : dir;
    std::fprintf(stderr,
                 "quillstream-cli: cannot write in the data folder %s: %s\n"
                 "Choose a folder you can write with --data-dir.\n",
                 shown.c_str(), error.c_str());
    return kExitUsage;
  }
  LoadBrandingProfile();
  if (g_options.scanPeriod > 0) Profile().scanPeriod = g_options.scanPeriod;
  return -1;
}

int TakeLock() {
  int holder = 0;
  std::string error;
  switch (TakeInstanceLock(holder, error)) {
    case LockState::Taken:
      return -1;
    case LockState::HeldElsewhere: {
      char text[256];
      std::snprintf(text, sizeof text, "%s is already running.\nOnly one copy can run at a time.",
                    FieldText(Profile().productName).c_str());
      Notice().MessageBox(nullptr, text, "Attention!", NoticeIcon::Error, NoticeButtons::Ok);
      if (holder > 0)
        std::fprintf(stderr, "(process %d holds %s)\n", holder, InstanceLockPath().c_str());
      return kExitFailed;
    }
    case LockState::Unavailable:
      std::fprintf(stderr, "quillstream-cli: no single-instance lock (%s); going on without.\n",
                   error.c_str());
      return -1;
  }
  return -1;
}

int InstallBackend() {
  std::unique_ptr<AdapterBackend> backend;
  if (g_options.simulate) {
    SimConfig config;
    std::string error;
    if (!LoadSimConfig(g_options.simulateArgument, config, error)) {
      std::fprintf(stderr, "quillstream-cli: --simulate: %s\n", error.c_str());
      return kExitUsage;
    }
    backend = std::make_unique<SimBackend>(std::make_shared<SimNetwork>(config));
  } else {
    auto pcap = std::make_unique<PcapBackend>(g_options.interfaces);
    g_pcap = pcap.get();
    backend = std::move(pcap);
  }
  if (!g_options.capturePath.empty()) {
    std::string error;
    auto capture = CaptureBackend::Create(std::move(backend), g_options.capturePath,
                                          g_options.captureKeys, error);
    if (capture == nullptr) {
      // The capture library's error names the file already.
      std::fprintf(stderr, "quillstream-cli: --capture: %s\n", error.c_str());
      g_pcap = nullptr;
      return kExitUsage;
    }
    backend = std::move(capture);
  }
  SetAdapterBackend(std::move(backend));
  return -1;
}

std::string AccessProblem() {
  return g_pcap != nullptr ? g_pcap->AccessProblem() : "";
}

bool OpenMainPage() {
  SetDeviceListView(&g_listView);
  SetRefreshObserver([](int phase) {
    if (phase == 7) g_cycleEnded = true;
  });
  LoadVendorPrefixList();
  SelectQualityTable(Profile().qualityStyle);
  SetUpDeviceList();
  LoadDatabase();
  ResetDeviceList();
  const bool found = StartScan();
  if (!found && !AccessProblem().empty()) std::fprintf(stderr, "%s\n", AccessProblem().c_str());
  SelectLocalAdapter(LocalListSelectedRow());
  RefreshMainPage(5);
  return found;
}

bool RunUntilCycleEnd() {
  g_cycleEnded = false;
  DefaultTickLoop().RunUntil([] { return g_cycleEnded || g_interrupted != 0; });
  return g_cycleEnded && g_interrupted == 0;
}

void CatchInterrupts() {
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

bool Interrupted() {
  return g_interrupted != 0;
}

void CloseMainPage() {
  SaveDatabase();
  StopMonitoring();
  SetRefreshObserver(nullptr);
}

}  // namespace qs::cli
