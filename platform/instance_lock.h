// The single-instance lock: one running copy of the program per user drives the adapters. It is
// an advisory lock (flock) on a file in $XDG_RUNTIME_DIR, or in /tmp, that the kernel releases
// when the holder ends, however it ends.
#pragma once

#include <string>

namespace qs {

// "$XDG_RUNTIME_DIR/quillstream.lock" when that folder is set and absolute, else
// "/tmp/quillstream-<uid>.lock".
std::string InstanceLockPath();

enum class LockState { Taken, HeldElsewhere, Unavailable };

// Takes the lock for this process and writes its process id into the file. HeldElsewhere when
// another process holds it (`holder` then gets that process's id, 0 when unknown); Unavailable
// when the lock file cannot be opened (`error` says why). Taking it twice is harmless.
LockState TakeInstanceLock(int& holder, std::string& error);

// Releases the lock if this process holds it.
void ReleaseInstanceLock();

// Whether another process holds the lock now, without keeping it; `holder` as above.
LockState ProbeInstanceLock(int& holder, std::string& error);

}  // namespace qs
