// What every quillstream-cli command shares: the global options, the data folder, the branding
// profile, the single-instance lock, the adapter backend (simulated, libpcap, optionally captured)
// and the Main page's start and scan cycles on the real-time tick loop.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cli/cli_notice.h"
#include "frontend/startup.h"
#include "history/history_recorder.h"
#include "page_models/device_list_model_view.h"
#include "platform/lock_hand_over.h"

namespace qs::cli {

// The start-up options shared with the desktop program, and the CLI's own.
struct GlobalOptions : StartupOptions {
  bool json = false;
  PresetAnswer answer = PresetAnswer::Ask;
};

GlobalOptions& Options();

// Changes into the data folder (created when missing), checks that files can be written there
// when `writes` is set, and loads the branding profile. An exit code on failure, else -1.
int PrepareDataFolder(bool writes);

// Takes the single-instance lock of the data folder; an exit code when another copy runs (1) or
// the lock file cannot be used (2), else -1.
int TakeLock();

// Installs the adapter backend the options ask for; an exit code on failure, else -1.
int InstallBackend();

// The backend's access problem of the last enumeration or open (missing permission), empty when
// none.
std::string AccessProblem();

// Ctrl-C and SIGTERM set the interrupt flag instead of ending the process.
void CatchInterrupts();
bool Interrupted();
// The exit code of a command that an interrupt stopped before it was done: 128 and the signal's
// number, as a shell reports a program the signal ended (130 for Ctrl-C, 143 for SIGTERM).
int InterruptedExitCode();

// The Main page for one command. Open prepares the data folder, lock and backend, starts the
// page and runs the first full scan cycle; the page is closed (database saved, engine stopped)
// when the session ends, whichever way the command returns.
class MainPageSession {
 public:
  MainPageSession() = default;
  ~MainPageSession();
  MainPageSession(const MainPageSession&) = delete;
  MainPageSession& operator=(const MainPageSession&) = delete;

  // -1 to go on, else the exit code: 2 when an interface named with --interface is missing or
  // no interface can be opened (named with the reason, the permission's first, and the usable
  // interfaces listed); 3 when interfaces opened and no local device answered (the user has
  // been told; the page is left without a save), and after Ctrl-C during the cycle 0 or 1 as
  // `interruptIsSuccess` says, the page closed and the database saved. `mayScan`, when given, is
  // asked once the database is loaded: false (after its message) ends the session with 1 before
  // any frame is sent, without a save.
  int Open(bool interruptIsSuccess = false, const std::function<bool()>& mayScan = {});
  // Before Open: every cycle of the session is recorded in the data folder's link history.
  void RecordHistory() { recordHistory_ = true; }
  // Before Open: when no interface can be used yet or no local device answers, Open waits for one
  // (saying why on standard error) instead of ending; Ctrl-C ends the wait.
  void WaitForAdapter() { waitForAdapter_ = true; }
  // Goes on after Open found no local device; the page is then closed like any other.
  void GoOnWithoutLocalDevice() { open_ = started_; }
  // Runs the scan cycle on the tick loop until the next end of a cycle (true) or an interrupt
  // (false).
  bool RunUntilCycleEnd();
  // Saves the database and stops the engine, as leaving the Main page does; only the first call
  // does anything.
  void Close();

  // Lets other copies have the adapters (monitor --yield); call before Open. A lock held at Open
  // is waited for instead of refused. When another copy asks during a cycle, the session steps
  // aside: database saved, engine stopped, lock handed over; it waits until the lock is free
  // again, takes it back, reloads the database and goes on. `onHandOver` hears true when the
  // adapters were handed over and false when they are back.
  void AllowYielding(std::function<void(bool away)> onHandOver);
  // The exit code when RunUntilCycleEnd returned false for another reason than an interrupt (the
  // user has been told): 3 when no local device answered after a hand-over, 2 when the lock file
  // became unusable while the session waited for it; else -1.
  int EndCode() const { return endCode_; }

 private:
  // The Main page's start: vendor list, quality table, device list and database.
  void Load();
  // Then a scan (the engine restarted, one full cycle requested) and the adapter selection.
  // Returns whether a local device answered; when none did the user has been told.
  bool Start();
  // Takes the lock, waiting while another copy holds it (saying so once when `tell` is set).
  // False when interrupted while waiting, or when the lock file cannot be used (EndCode, after
  // the refusal).
  bool WaitForLock(bool tell);
  // Offers the adapters to other copies; a failure is told and the session goes on without.
  void OfferAdapters();
  // Steps aside for the copy that asked and comes back once it has ended. False when interrupted
  // while away or when no local device answered after coming back.
  bool HandOver();

  DeviceListModelView listView_;
  bool recordHistory_ = false;
  bool waitForAdapter_ = false;
  std::unique_ptr<HistoryRecorder> recorder_;  // while the page is open, when recording
  bool yielding_ = false;
  int endCode_ = -1;
  std::function<void(bool)> onHandOver_;
  HandOverListener listener_;
  bool started_ = false;
  bool open_ = false;
  bool cycleEnded_ = false;
};

}  // namespace qs::cli
