/*
 * Finds the helper program, starts it on one end of a socket pair and later ends it. The search
 * yields a path, StartLinkHelper turns it into a process id and our socket, and StopLinkHelper
 * uses up both and resets them to -1. StartLinkHelper overwrites the struct without looking at it,
 * so a running helper has to be stopped first.
 */
#include "adapter/link_helper_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "adapter/link_protocol.h"

namespace qs {

namespace {

// Our end and the helper's are moved at least this high, clear of the standard descriptors and of
// the helper's descriptor 3.
constexpr int kLowestSocket = 10;

std::filesystem::path ProgramFolder() {
  char path[PATH_MAX] = {};
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  // readlink writes no terminating zero, so its count bounds the string. On failure the empty path
  // makes LinkHelperCandidates leave out the neighbouring helper.
  if (length <= 0) return {};
  return std::filesystem::path(std::string(path, static_cast<size_t>(length))).parent_path();
}

// Takes over `fd`: it is closed even when the duplication fails, so the caller has only the
// returned descriptor to look after.
int MoveUp(int fd) {
  const int moved = fcntl(fd, F_DUPFD_CLOEXEC, kLowestSocket);
  close(fd);
  return moved;
}

}  // namespace

std::vector<std::filesystem::path> LinkHelperCandidates() {
  std::vector<std::filesystem::path> candidates;
  const std::filesystem::path folder = ProgramFolder();
  if (!folder.empty()) candidates.push_back(folder / "quillstream-link");
  candidates.emplace_back(QS_LINK_HELPER_PATH);
  return candidates;
}

// Existence is enough here: a helper this user may not run is still returned, and starting it then
// gives the error.
std::filesystem::path FindLinkHelper() {
  for (const std::filesystem::path& candidate : LinkHelperCandidates())
    if (access(candidate.c_str(), F_OK) == 0) return candidate;
  return {};
}

int StartLinkHelper(const std::filesystem::path& program, LinkHelperProcess& process) {
  int ends[2] = {-1, -1};
  if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0) return errno;
  const int ours = MoveUp(ends[0]);
  const int theirs = MoveUp(ends[1]);
  if (ours < 0 || theirs < 0) {
    const int error = errno;
    if (ours >= 0) close(ours);
    if (theirs >= 0) close(theirs);
    return error;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  // dup2 leaves close-on-exec off on the new descriptor, so it survives into the helper. `theirs`,
  // at 10 or above, cannot have been overwritten by the two opens before it.
  posix_spawn_file_actions_adddup2(&actions, theirs, kLinkHelperSocket);
  posix_spawn_file_actions_addclosefrom_np(&actions, kLinkHelperSocket + 1);
  // Every signal back to its default and none blocked, whatever this program set up.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t signals;
  sigemptyset(&signals);
  posix_spawnattr_setsigmask(&attributes, &signals);
  sigfillset(&signals);
  posix_spawnattr_setsigdefault(&attributes, &signals);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  const std::string path = program.string();
  const std::string parent = std::to_string(getpid());
  char* const argv[] = {const_cast<char*>(path.c_str()), const_cast<char*>(parent.c_str()),
                        nullptr};
  char* const environment[] = {nullptr};
  pid_t pid = -1;
  const int error = posix_spawn(&pid, path.c_str(), &actions, &attributes, argv, environment);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  // While this copy stayed open, our end would not see the connection close when the helper exits.
  close(theirs);
  if (error != 0) {
    close(ours);
    return error;
  }
  process.pid = pid;
  process.socket = ours;
  return 0;
}

void StopLinkHelper(LinkHelperProcess& process) {
  if (process.socket >= 0) close(process.socket);
  process.socket = -1;
  // Must come before the calls below: for waitpid a pid of -1 means any child, for kill every
  // process it may signal.
  if (process.pid <= 0) return;
  // It ends as soon as it sees its socket close; give it a second.
  for (int waited = 0; waited < 100; ++waited) {
    // 0 means still running. An error other than an interruption, such as no such child, leaves
    // nothing to wait for and counts as ended.
    const pid_t done = waitpid(process.pid, nullptr, WNOHANG);
    if (done == process.pid || (done < 0 && errno != EINTR)) {
      process.pid = -1;
      return;
    }
    const timespec pause{0, 10'000'000};
    nanosleep(&pause, nullptr);
  }
  kill(process.pid, SIGKILL);
  waitpid(process.pid, nullptr, 0);
  process.pid = -1;
}

std::string LinkGroupAdvice() {
  return "You are not a member of the group quillstream, so quillstream-link cannot be started "
         "to send and receive raw frames. Join the group with: sudo usermod -aG quillstream "
         "$USER, then log in again.";
}

}  // namespace qs
