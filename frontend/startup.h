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
  std::string dataDir;                  // --data-dir; empty: the default folder
  std::string dataFolder;               // set by PrepareDataFolder: the folder used, absolute
  std::string capturePath;              // empty: no capture file
  bool captureKeys = false;
  int scanPeriod = 0;  // 0 keeps the branding profile's
};

// Sets `dataFolder` (ChosenDataFolder). When `writes` is set, creates the folder when missing
// (mode 0700), changes into it and checks that files can be created there. A command that only
// reads creates nothing: it changes into the folder when it exists and otherwise stays where it
// is, finding nothing recorded. A folder that exists is refused, with the fix, when it belongs to
// another user or group or others may write in it. Empty on success, else what went wrong,
// naming the folder.
std::string PrepareDataFolder(StartupOptions& options, bool writes);

// Loads the branding profile of the data folder (the defaults when the folder does not exist),
// sets the device list's sort settings to 1 and 1 and the scanning gate from autoScan; a scan
// period in the options replaces the profile's (after the engine took the profile's).
void LoadProfile(const StartupOptions& options);

struct LockOutcome {
  LockState state;
  // HeldElsewhere: "process N holds PATH" when the holder is known, else empty. Unavailable: the
  // refusal (LockRefusal).
  std::string detail;
  // HeldElsewhere: the holder was asked to raise its window and did; no box was shown.
  bool raised = false;
};

// What a copy says when the lock file cannot be used (`error` from TakeInstanceLock): it does not
// run without the lock.
std::string LockRefusal(const std::string& error);

// Takes the single-instance lock of the data folder `folder`. A holder that steps aside on
// request (a monitor started with --yield) is asked to, and the lock is taken once it has. With
// `raiseHolder` a holder that does not step aside is asked to raise its window instead; when it
// answers, the outcome is HeldElsewhere with `raised` set. When another copy holds it otherwise,
// the user has been told with the refusal box ("<product name> is already
// running. ..."); when the lock file cannot be used the outcome is Unavailable with the refusal
// in `detail`, for the front end to show. The caller decides how to end.
LockOutcome TakeSingleInstanceLock(const std::string& folder, bool raiseHolder = false);

// Installs the adapter backend the options ask for and switches the engine's AV poll on. Empty on
// success, else what went wrong, naming the option ("--simulate: ...", "--capture: ...").
std::string InstallBackend(const StartupOptions& options);

}  // namespace qs
