/*
 * Turns the global options into a running Main page and drives its scan cycles. Open prepares the
 * data folder, lock and backend, checks the adapters, then calls Load and Start and runs the tick
 * loop until the refresh observer marks the end of a cycle. The setup steps return -1 to go on and
 * an exit code from 0 up to stop, so callers test the sign. With yielding on, the loop also
 * watches for another copy's request, and HandOver then closes the page, gives up the lock and
 * later repeats Load and Start. Signals only set a flag, which the loops poll.
 */
#include "cli/session.h"

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>
#include <utility>

#include "adapter/adapter_link.h"
#include "cli/exit_codes.h"
#include "engine/model/device_model.h"
#include "engine/scan_cycle.h"
#include "frontend/adapter_check.h"
#include "frontend/local_device_wait.h"
#include "page_models/device_list.h"
#include "page_models/device_list_model_view.h"
#include "page_models/device_rows.h"
#include "page_models/local_device_rows.h"
#include "page_models/main_page.h"
#include "page_models/quality_grade.h"
#include "platform/clock.h"
#include "platform/instance_lock.h"
#include "platform/timer.h"
#include "store/av_device_entries.h"
#include "store/av_device_file.h"
#include "store/branding_profile.h"
#include "store/device_database.h"
#include "store/vendor_prefix_list.h"

namespace qs::cli {

namespace {

// How often a waiting copy tries the lock, and how long a copy that asked for the adapters may
// take to hang up once told they are free.
constexpr uint32_t kLockRetryMs = 500;
constexpr int kHandOverWaitMs = 10000;

// Set by the signal handler to the signal's number, so a plain flag of the one type a handler may
// write rather than a member of an owner; read on the one thread the CLI runs.
volatile std::sig_atomic_t g_interrupted = 0;

void OnInterrupt(int signal) {
  g_interrupted = signal;
}

// The exit code after Ctrl-C or SIGTERM: 0 where an interrupt is the way to end, else 1.
int InterruptCode(bool interruptIsSuccess) {
  return interruptIsSuccess ? kExitSuccess : kExitFailed;
}

// Prints a start-up failure as "quillstream-cli: ..."; the exit code for it, or -1 when none.
int Failed(const std::string& error) {
  if (error.empty()) return -1;
  std::fprintf(stderr, "quillstream-cli: %s\n", error.c_str());
  return kExitUsage;
}

}  // namespace

GlobalOptions& Options() {
  // The one owner of the command line's options: written while parsing, read by the commands.
  static GlobalOptions options;
  return options;
}

int PrepareDataFolder(bool writes) {
  const int code = Failed(qs::PrepareDataFolder(Options(), writes));
  // Load later takes the quality style from this profile, so the folder has to be prepared before
  // the page starts.
  if (code < 0) LoadProfile(Options());
  return code;
}

int TakeLock() {
  const LockOutcome lock = TakeSingleInstanceLock(Options().dataFolder);
  if (lock.state == LockState::Taken) return -1;
  if (lock.state == LockState::Unavailable) return Failed(lock.detail);
  if (!lock.detail.empty()) std::fprintf(stderr, "(%s)\n", lock.detail.c_str());
  return kExitFailed;
}

int InstallBackend() {
  return Failed(qs::InstallBackend(Options()));
}

std::string AccessProblem() {
  const AdapterBackend* backend = CurrentAdapterBackend();
  return backend != nullptr ? backend->AccessProblem() : "";
}

void CatchInterrupts() {
  // The empty braces zero the structure, so SA_RESTART is not set and a blocking system call may
  // return early with EINTR when a signal arrives.
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

bool Interrupted() {
  return g_interrupted != 0;
}

int InterruptedExitCode() {
  // Meaningful only once Interrupted() is true; without a signal the flag is 0 and the result
  // would be a bare 128.
  return 128 + g_interrupted;
}

// Close saves and stops the engine only if the page was open. A session that was loaded but never
// opened skips that, yet must still detach the observer and the view, which point into this
// object.
MainPageSession::~MainPageSession() {
  Close();
  if (!started_) return;
  // The observer refers to this session.
  SetRefreshObserver(nullptr);
  SetDeviceListView(nullptr);
}

int MainPageSession::Open(bool interruptIsSuccess, const std::function<bool()>& mayScan) {
  int code = PrepareDataFolder(true);
  if (code < 0 && yielding_) {
    // The handlers go in before the wait so that Ctrl-C can end it. TakeLock never waits, so the
    // other path installs them later.
    CatchInterrupts();
    if (!WaitForLock(true)) return endCode_ >= 0 ? endCode_ : InterruptCode(interruptIsSuccess);
    OfferAdapters();
  } else if (code < 0) {
    code = TakeLock();
  }
  if (code < 0) code = InstallBackend();
  if (code >= 0) return code;
  CatchInterrupts();
  const AdapterCheck check = CheckAdapters(Options());
  const bool none = check.access != AdapterAccess::Open;
  // A refused adapter ends the command even when waiting is allowed; other states short of Open
  // end it only when waiting is off.
  if (check.access == AdapterAccess::Refused || (none && !waitForAdapter_)) {
    std::fprintf(stderr, "quillstream-cli: %s\n", check.problem.c_str());
    return kExitUsage;
  }
  Load();
  // open_ is still false here, so the destructor detaches the page without saving the database.
  if (mayScan && !mayScan()) return kExitFailed;
  if (none || !Start()) {
    // This leaves started_ true and open_ false, the state from which GoOnWithoutLocalDevice can
    // open the page.
    if (!waitForAdapter_) return kExitNoLocalDevice;
    const bool found = WaitForLocalDevice(
        Options(), kLocalDeviceRetryMs, [] { return g_interrupted != 0; },
        [](const std::string& why) {
          std::fprintf(stderr, "quillstream-cli: waiting for the adapter. %s\n", why.c_str());
        });
    if (!found) return interruptIsSuccess ? kExitSuccess : kExitFailed;
    std::fprintf(stderr, "quillstream-cli: a local device answered; monitoring starts.\n");
    if (!Start()) return kExitNoLocalDevice;
  }
  // Set before the first cycle runs, so that an interrupt during it still makes Close save the
  // database.
  open_ = true;
  if (!RunUntilCycleEnd()) {
    Close();
    std::fprintf(stderr, "quillstream-cli: stopped; the database was saved.\n");
    return InterruptCode(interruptIsSuccess);
  }
  return -1;
}

// HandOver calls this again, which rereads the database and so takes up what the other copy saved
// meanwhile.
void MainPageSession::Load() {
  started_ = true;
  // Recording starts with the page, and again when the adapters come back after a hand-over.
  if (recordHistory_) recorder_ = std::make_unique<HistoryRecorder>();
  SetDeviceListView(&listView_);
  // Other refresh phases are ignored. The cycle is recorded before the flag is set, so the tick
  // loop does not return ahead of the recording.
  SetRefreshObserver([this](int phase) {
    if (phase != kPhaseEndOfCycle) return;
    if (recorder_) recorder_->RecordCycle();
    cycleEnded_ = true;
  });
  LoadVendorPrefixList();
  SelectQualityTable(Profile().qualityStyle);
  SetUpDeviceList();
  LoadDatabase();
  ResetDeviceList();
}

bool MainPageSession::Start() {
  // The adapter selection and the refresh below run even when no device was found, so the page is
  // filled for a caller that goes on without one.
  const bool found = StartScan();
  if (!found && !AccessProblem().empty()) std::fprintf(stderr, "%s\n", AccessProblem().c_str());
  SelectLocalAdapter(LocalListSelectedRow());
  RefreshMainPage(5);
  return found;
}

bool MainPageSession::RunUntilCycleEnd() {
  for (;;) {
    // Cleared on each pass, so an earlier cycle's end does not count and a fresh one is awaited
    // after a hand-over.
    cycleEnded_ = false;
    bool asked = false;
    DefaultTickLoop().RunUntil([this, &asked] {
      asked = yielding_ && listener_.Asked();
      return cycleEnded_ || g_interrupted != 0 || asked;
    });
    // The hand-over runs here, after the tick loop has returned, because it stops the engine and
    // blocks until the lock is free again.
    if (!asked) break;
    if (!HandOver()) return false;
  }
  // An interrupt wins: when the cycle ended and a signal came in the same pass, the result is
  // false.
  return cycleEnded_ && g_interrupted == 0;
}

void MainPageSession::AllowYielding(std::function<void(bool away)> onHandOver) {
  yielding_ = true;
  onHandOver_ = std::move(onHandOver);
}

bool MainPageSession::WaitForLock(bool tell) {
  for (;;) {
    int holder = 0;
    std::string error;
    // The lock is tried before the interrupt flag is looked at, so a free lock is taken at once,
    // and a signal during the sleep is noticed after the next failed try.
    const LockState state = TakeInstanceLock(Options().dataFolder, holder, error);
    if (state == LockState::Taken) return true;
    if (state == LockState::Unavailable) {
      // Sets the code that tells this failure from an interrupt, which leaves endCode_ as it was.
      endCode_ = Failed(LockRefusal(error));
      return false;
    }
    if (tell) {
      const std::string who = holder > 0 ? "process " + std::to_string(holder) : "another copy";
      std::fprintf(stderr, "quillstream-cli: %s has the adapters; waiting until it ends.\n",
                   who.c_str());
      tell = false;
    }
    if (g_interrupted != 0) return false;
    Sleep(kLockRetryMs);
  }
}

void MainPageSession::OfferAdapters() {
  std::string error;
  if (!listener_.Listen(Options().dataFolder, error))
    std::fprintf(stderr,
                 "quillstream-cli: cannot offer the adapters to other copies (%s); they will be "
                 "refused while this one runs.\n",
                 error.c_str());
}

bool MainPageSession::HandOver() {
  const int asker = listener_.AskerPid();
  // The database is saved and the engine stopped while the lock is still held, so the next holder
  // finds the saved state. The asker is told through Released only after the lock is free.
  Close();
  ReleaseInstanceLock();
  listener_.StopListening();
  listener_.Released(kHandOverWaitMs);
  std::fprintf(stderr,
               "quillstream-cli: handed the adapters to process %d; the database was saved. "
               "Monitoring goes on when it ends.\n",
               asker);
  if (onHandOver_) onHandOver_(true);
  if (!WaitForLock(false)) {
    std::fprintf(stderr, "quillstream-cli: stopped; the database was saved.\n");
    return false;
  }
  OfferAdapters();
  Load();
  // If no device answers, the page stays closed and a later Close does nothing, so the reloaded
  // database is not saved again.
  open_ = Start();
  if (!open_) {
    endCode_ = kExitNoLocalDevice;
    return false;
  }
  std::fprintf(stderr, "quillstream-cli: the adapters are back; monitoring goes on.\n");
  if (onHandOver_) onHandOver_(false);
  return true;
}

void MainPageSession::Close() {
  if (!open_) return;
  // Cleared first, so the destructor's call after an explicit Close or a failed hand-over does
  // nothing. The list view stays attached until the destructor removes it.
  open_ = false;
  SaveDatabase();
  StopMonitoring();
  SetRefreshObserver(nullptr);
  // What is queued is written before the file is closed.
  recorder_.reset();
}

}  // namespace qs::cli
