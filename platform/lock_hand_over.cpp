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
constexpr char kRaiseRequest[] = "raise\n";
constexpr char kRaiseAnswer[] = "raised\n";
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

int HandOverListener::AcceptRequest(const char* request, int& pid) {
  if (listenFd_ < 0) return -1;
  for (;;) {
    const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) return -1;  // nobody waiting
    pid = SameUserPeer(fd);
    if (pid > 0 && ReadLine(fd, std::strlen(request), kRequestWaitMs) == request) return fd;
    ::close(fd);
  }
}

bool HandOverListener::Asked() {
  if (askerFd_ >= 0) return true;
  int pid = 0;
  const int fd = AcceptRequest(kRequest, pid);
  if (fd < 0) return false;
  askerFd_ = fd;
  askerPid_ = pid;
  return true;
}

bool HandOverListener::AnswerRaise() {
  bool asked = false;
  int pid = 0;
  for (int fd; (fd = AcceptRequest(kRaiseRequest, pid)) >= 0;) {
    WriteAll(fd, kRaiseAnswer);
    ::close(fd);
    asked = true;
  }
  return asked;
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

namespace {

// Connects to the holder of the lock of `folder`, checks that it is `holder` (when known) of this
// user, writes `request` and reads the answer; true when it is `answer`, within `timeoutMs`. Then
// `then` runs, before the connection is closed, and its result is returned.
bool AskHolder(const std::string& folder, int holder, int timeoutMs, const char* request,
               const char* answer, const std::function<bool()>& then) {
  sockaddr_un address{};
  if (!SocketAddress(HandOverSocketPath(folder), address)) return false;
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  bool done = false;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
    const int peer = SameUserPeer(fd);
    if (peer > 0 && (holder <= 0 || peer == holder) && WriteAll(fd, request) &&
        ReadLine(fd, std::strlen(answer), timeoutMs) == answer)
      done = then();
  }
  ::close(fd);
  return done;
}

}  // namespace

bool AskHolderToStepAside(const std::string& folder, int holder, int timeoutMs,
                          const std::function<bool()>& takeLock) {
  return AskHolder(folder, holder, timeoutMs, kRequest, kAnswer, takeLock);
}

bool AskHolderToRaise(const std::string& folder, int holder, int timeoutMs) {
  return AskHolder(folder, holder, timeoutMs, kRaiseRequest, kRaiseAnswer, [] { return true; });
}

}  // namespace qs
