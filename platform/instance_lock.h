// The single-instance lock: one running copy of the programs per data folder. It is an advisory
// lock (flock) on the file quillstream.lock in the data folder itself, so no environment variable
// can point two copies at different locks for one folder; the kernel releases it when the holder
// ends, however it ends. The file stays between runs and must be a regular file of this user
// that no one else may open (mode 0600).
#pragma once

#include <string>

namespace qs {

// "<folder>/quillstream.lock".
std::string InstanceLockPath(const std::string& folder);

enum class LockState { Taken, HeldElsewhere, Unavailable };

// Takes the lock of the data folder `folder` for this process and writes its process id into
// the file. HeldElsewhere when another process holds it (`holder` then gets that process's id, 0
// when unknown); Unavailable when the file cannot be used (`error` names it and says why: it
// cannot be opened, is not a regular file, belongs to another user, or others have permissions on
// it). Taking it twice is harmless.
LockState TakeInstanceLock(const std::string& folder, int& holder, std::string& error);

// Releases the lock if this process holds it.
void ReleaseInstanceLock();

// Whether another process holds the lock of `folder` now, without keeping it and without
// creating anything: a missing file or folder is free (Taken). `holder` and `error` as above.
LockState ProbeInstanceLock(const std::string& folder, int& holder, std::string& error);

}  // namespace qs
