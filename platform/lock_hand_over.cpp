#include "platform/lock_hand_over.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace qs {

namespace {

constexpr char kRequest[] = "yield\n";
constexpr char kAnswer[] = "released\n";
// How long the holder waits for the request text once a peer connected: the asker writes it
// right after connecting.
constexpr int kRequestWaitMs = 1000;

bool SocketAddress(const std::string& path, sockaddr_un& address) {
  if (path.size() >= sizeof address.sun_path) return false;
  address = {};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return true;
}

// The peer's process id when it runs as this user, else -1.
int SameUserPeer(int fd) {
  ucred credentials{};
  socklen_t length = sizeof credentials;
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0) return -1;
  if (credentials.uid != ::geteuid()) return -1;
  return static_cast<int>(credentials.pid);
}

// Reads one line of at most `limit` bytes within `timeoutMs`; empty on a time-out, an error or
// the peer hanging up first.
std::string ReadLine(int fd, size_t limit, int timeoutMs) {
  std::string line;
  while (line.size() < limit) {
    pollfd entry{fd, POLLIN, 0};
    if (::poll(&entry, 1, timeoutMs) <= 0) return {};
    char c = 0;
    if (::read(fd, &c, 1) != 1) return {};
    line += c;
    if (c == '\n') return line;
  }
  return {};
}

bool WriteAll(int fd, const char* text) {
  const size_t length = std::strlen(text);
  return ::send(fd, text, length, MSG_NOSIGNAL) == static_cast<ssize_t>(length);
}

}  // namespace

std::string HandOverSocketPath(const std::string& folder) {
  return folder + "/quillstream-yield.sock";
}

HandOverListener::~HandOverListener() {
  StopListening();
  if (askerFd_ >= 0) ::close(askerFd_);
}

bool HandOverListener::Listen(const std::string& folder, std::string& error) {
  if (listenFd_ >= 0) return true;
  const std::string path = HandOverSocketPath(folder);
  sockaddr_un address{};
  if (!SocketAddress(path, address)) {
    error = path + ": the path is too long for a socket";
    return false;
  }
  struct stat info {};
  if (::lstat(path.c_str(), &info) == 0) {
    if (!S_ISSOCK(info.st_mode) || info.st_uid != ::geteuid()) {
      error = path + ": not a socket of this user";
      return false;
    }
    ::unlink(path.c_str());  // left by a holder that ended without removing it
  }
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::chmod(path.c_str(), 0600) != 0 || ::listen(fd, 4) != 0) {
    error = path + ": " + std::strerror(errno);
    if (fd >= 0) ::close(fd);
    return false;
  }
  listenFd_ = fd;
  path_ = path;
  return true;
}

void HandOverListener::StopListening() {
  if (listenFd_ < 0) return;
  ::close(listenFd_);
  listenFd_ = -1;
  ::unlink(path_.c_str());
}

bool HandOverListener::Asked() {
  if (listenFd_ < 0 || askerFd_ >= 0) return askerFd_ >= 0;
  for (;;) {
    const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) return false;  // nobody waiting
    const int pid = SameUserPeer(fd);
    if (pid > 0 && ReadLine(fd, sizeof kRequest, kRequestWaitMs) == kRequest) {
      askerFd_ = fd;
      askerPid_ = pid;
      return true;
    }
    ::close(fd);
  }
}

void HandOverListener::Released(int timeoutMs) {
  if (askerFd_ < 0) return;
  if (WriteAll(askerFd_, kAnswer)) {
    // The asker hangs up once it holds the lock; anything it sends before is ignored.
    pollfd entry{askerFd_, POLLIN, 0};
    char byte = 0;
    while (::poll(&entry, 1, timeoutMs) > 0 && ::read(askerFd_, &byte, 1) > 0) {
    }
  }
  ::close(askerFd_);
  askerFd_ = -1;
  askerPid_ = 0;
}

bool AskHolderToStepAside(const std::string& folder, int holder, int timeoutMs,
                          const std::function<bool()>& takeLock) {
  sockaddr_un address{};
  if (!SocketAddress(HandOverSocketPath(folder), address)) return false;
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  bool taken = false;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
    const int peer = SameUserPeer(fd);
    if (peer > 0 && (holder <= 0 || peer == holder) && WriteAll(fd, kRequest) &&
        ReadLine(fd, sizeof kAnswer, timeoutMs) == kAnswer)
      taken = takeLock();
  }
  ::close(fd);
  return taken;
}

}  // namespace qs
