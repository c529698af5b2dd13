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

namespace qs {

namespace {

// Opens the lock file without following a symbolic link planted in a shared folder.
int OpenLockFile(std::string& error) {
  const std::string path = InstanceLockPath();
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    error = path + ": " + std::strerror(errno);
    return -1;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) {
    error = path + ": not a lock file of this user";
    ::close(fd);
    return -1;
  }
  return fd;
}

int ReadHolder(int fd) {
  char text[32] = {};
  const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
  if (n <= 0) return 0;
  return std::atoi(text);
}

// Tries the lock on `fd`: Taken, or HeldElsewhere with the holder's id.
LockState TryLock(int fd, int& holder, std::string& error) {
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return LockState::Taken;
  if (errno == EWOULDBLOCK) {
    holder = ReadHolder(fd);
    return LockState::HeldElsewhere;
  }
  error = InstanceLockPath() + ": " + std::strerror(errno);
  return LockState::Unavailable;
}

}  // namespace

std::string InstanceLockPath() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime != nullptr && runtime[0] == '/') return std::string(runtime) + "/quillstream.lock";
  return "/tmp/quillstream-" + std::to_string(::geteuid()) + ".lock";
}

LockState TakeInstanceLock(int& holder, std::string& error) {
  holder = 0;
  if (Platform().lockFd >= 0) return LockState::Taken;
  const int fd = OpenLockFile(error);
  if (fd < 0) return LockState::Unavailable;
  const LockState state = TryLock(fd, holder, error);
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

LockState ProbeInstanceLock(int& holder, std::string& error) {
  holder = 0;
  if (Platform().lockFd >= 0) return LockState::Taken;
  const int fd = OpenLockFile(error);
  if (fd < 0) return LockState::Unavailable;
  const LockState state = TryLock(fd, holder, error);
  ::close(fd);  // closing releases a lock this probe took
  return state;
}

}  // namespace qs
