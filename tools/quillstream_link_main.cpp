// quillstream-link: the one program that carries the raw frame capability, CAP_NET_RAW. Started
// by the window, the CLI or quillstream-probe with its end of a socket pair on descriptor 3 and the
// starter's process id as its one argument; it lists interfaces, opens them and sends and receives
// HomePlug frames for that program only, and ends with it.
//
// It reads no environment variable and no file that changes what it loads: the environment is
// cleared first (with file capabilities the kernel also sets AT_SECURE, so the dynamic loader
// has already ignored LD_PRELOAD, LD_LIBRARY_PATH and the like), and libpcap reads no variable.
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "adapter/link_protocol.h"
#include "link/link_helper.h"

namespace {

bool IsPacketSocket(int fd) {
  int domain = 0, type = 0;
  socklen_t size = sizeof domain;
  if (getsockopt(fd, SOL_SOCKET, SO_DOMAIN, &domain, &size) != 0) return false;
  size = sizeof type;
  if (getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &size) != 0) return false;
  return domain == AF_UNIX && type == SOCK_SEQPACKET;
}

}  // namespace

int main(int argc, char** argv) {
  clearenv();
  char* end = nullptr;
  const long parent = argc == 2 ? std::strtol(argv[1], &end, 10) : 0;
  if (argc != 2 || end == argv[1] || *end != '\0' || parent <= 1) {
    std::fprintf(stderr,
                 "quillstream-link is started by the Quillstream programs, not by hand: it needs "
                 "its socket on descriptor 3 and the starter's process id.\n");
    return 2;
  }
  // The kernel clears the parent-death signal when it starts a program with file capabilities:
  // set it here, then check that the parent did not end before it was set.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != static_cast<pid_t>(parent)) return 0;
  std::signal(SIGPIPE, SIG_IGN);
  // Ctrl-C in a terminal reaches the whole foreground group: the starter decides when to stop,
  // and this helper ends with it.
  std::signal(SIGINT, SIG_IGN);
  if (!IsPacketSocket(qs::kLinkHelperSocket)) {
    std::fprintf(stderr, "quillstream-link: descriptor 3 is not its socket\n");
    return 2;
  }
  // Nothing else the starter may have let through stays open.
  close_range(qs::kLinkHelperSocket + 1, ~0U, 0);
  if (chdir("/") != 0) return 1;
  return qs::RunLinkHelper(qs::kLinkHelperSocket, static_cast<pid_t>(parent));
}
