// The start-up step both front ends share: the data folder, the branding profile, the
// single-instance lock and the adapter backend (simulated network, quillstream-link, optionally
// wrapped by the frame capture). Failures come back as text; each front end shows them its own way.
#pragma once

#include <string>
#include <vector>

#include "platform/instance_lock.h"

namespace qs {

struct StartupOptions {
  bool simulate = false;
  std::string simulateArgument;         // empty: the default simulated network
  std::vector<std::string> interfaces;  // empty: every usable wired Ethernet interface
  std::string dataDir;                  // empty: the current folder
  std::string capturePath;              // empty: no capture file
  bool captureKeys = false;
  int scanPeriod = 0;  // 0 keeps the branding profile's
};

// Creates the data folder when missing (mode 0700) and changes into it. Checks that files can
// be created there when `writes` is set or a folder was named. Empty on success, else what went
// wrong, naming the folder.
std::string PrepareDataFolder(const StartupOptions& options, bool writes);

// Loads the branding profile from the current folder, sets the device list's sort settings to 1
// and 1 and the scanning gate from autoScan; a scan period in the options replaces the profile's
// (after the engine took the profile's).
void LoadProfile(const StartupOptions& options);

struct LockOutcome {
  LockState state;  // Taken or HeldElsewhere
  // HeldElsewhere: "process N holds PATH" when the holder is known, else empty.
  std::string detail;
};

// One try at the single-instance lock, without asking a holder to step aside. A lock file that
// cannot be used counts as Taken, after the program said on standard error that it goes on
// without the lock and why. HeldElsewhere gives the holder's process id (0 when unknown).
LockState TryInstanceLock(int& holder);

// Takes the single-instance lock. A holder that steps aside on request (a monitor started with
// --yield) is asked to, and the lock is taken once it has. When another copy holds it the user
// has been told with the refusal box ("<product name> is already running. ..."); the caller
// decides how to end.
LockOutcome TakeSingleInstanceLock();

// Installs the adapter backend the options ask for. Empty on success, else what went wrong,
// naming the option ("--simulate: ...", "--capture: ...").
std::string InstallBackend(const StartupOptions& options);

}  // namespace qs
