#include "platform/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/platform_services.h"
#include "platform/safe_file.h"

namespace qs {

namespace {

std::string OwnerProblem(const std::string& path, uid_t owner) {
  return path + " belongs to another user (uid " + std::to_string(owner) + ")";
}

// Opens the lock file without following a symbolic link, creating it when `create` is set. -1
// with `error` when it cannot be used; -2 when it is missing and not to be created.
int OpenLockFile(const std::string& folder, bool create, std::string& error) {
  const std::string path = InstanceLockPath(folder);
  const int flags = O_RDWR | O_CLOEXEC | O_NOFOLLOW | (create ? O_CREAT : 0);
  const int fd = ::open(path.c_str(), flags, 0600);
  struct stat info {};
  if (fd < 0) {
    const int reason = errno;
    if (!create && reason == ENOENT) return -2;
    if (reason == ELOOP)
      error = path + " is a symbolic link";
    else if (reason == EACCES && ::lstat(path.c_str(), &info) == 0 && info.st_uid != ::geteuid())
      error = OwnerProblem(path, info.st_uid);
    else
      error = path + ": " + std::strerror(reason);
    return -1;
  }
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    error = path + " is not a regular file";
  } else if (info.st_uid != ::geteuid()) {
    // A lock another user can take would let their copy and ours write the folder at once.
    error = OwnerProblem(path, info.st_uid);
  } else if (std::string problem = PrivateFileProblem(info); !problem.empty()) {
    // Others who may open it may lock it too, or read which process runs here.
    error = path + ": " + problem + "; make it private with: chmod 600 " + path;
  } else {
    return fd;
  }
  ::close(fd);
  return -1;
}

int ReadHolder(int fd) {
  char text[32] = {};
  const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
  if (n <= 0) return 0;
  return std::atoi(text);
}

// Tries the lock on `fd`: Taken, or HeldElsewhere with the holder's id.
LockState TryLock(int fd, const std::string& folder, int& holder, std::string& error) {
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return LockState::Taken;
  if (errno == EWOULDBLOCK) {
    holder = ReadHolder(fd);
    return LockState::HeldElsewhere;
  }
  error = InstanceLockPath(folder) + ": " + std::strerror(errno);
  return LockState::Unavailable;
}

}  // namespace

std::string InstanceLockPath(const std::string& folder) {
  return folder + "/quillstream.lock";
}

LockState TakeInstanceLock(const std::string& folder, int& holder, std::string& error) {
  holder = 0;
  if (Platform().lockFd >= 0) return LockState::Taken;
  const int fd = OpenLockFile(folder, true, error);
  if (fd < 0) return LockState::Unavailable;
  const LockState state = TryLock(fd, folder, holder, error);
  if (state != LockState::Taken) {
    ::close(fd);
    return state;
  }
  char text[32];
  const int length = std::snprintf(text, sizeof text, "%d\n", static_cast<int>(::getpid()));
  if (::ftruncate(fd, 0) == 0) {
    // The id only names the holder in a second copy's message; the lock holds without it.
    const ssize_t written = ::pwrite(fd, text, static_cast<size_t>(length), 0);
    (void)written;
  }
  Platform().lockFd = fd;
  return LockState::Taken;
}

void ReleaseInstanceLock() {
  if (Platform().lockFd < 0) return;
  ::flock(Platform().lockFd, LOCK_UN);
  ::close(Platform().lockFd);
  Platform().lockFd = -1;
}

LockState ProbeInstanceLock(const std::string& folder, int& holder, std::string& error) {
  holder = 0;
  if (Platform().lockFd >= 0) return LockState::Taken;
  const int fd = OpenLockFile(folder, false, error);
  if (fd == -2) return LockState::Taken;  // nobody has taken it here yet
  if (fd < 0) return LockState::Unavailable;
  const LockState state = TryLock(fd, folder, holder, error);
  ::close(fd);  // closing releases a lock this probe took
  return state;
}

}  // namespace qs
