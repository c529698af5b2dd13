#include "link/link_helper.h"

#include <linux/capability.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "adapter/pcap_link.h"
#include "link/link_service.h"

namespace qs {

namespace {

// Frames forwarded from one capture before the socket is looked at again.
constexpr size_t kFramesPerWake = 64;
// Requests read in one go before the captures are looked at again.
constexpr int kRequestsPerWake = 64;
// How often the parent's presence is checked when nothing else happens.
constexpr int kParentCheckMs = 1000;

bool SendMessage(int socketFd, const LinkMessage& message) {
  std::vector<uint8_t> bytes;
  if (!EncodeLinkMessage(message, bytes)) return false;
  ssize_t sent = -1;
  do {
    sent = send(socketFd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
  } while (sent < 0 && errno == EINTR);
  return sent == static_cast<ssize_t>(bytes.size());
}

}  // namespace

uint8_t RawFramePermissions() {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
  if (syscall(SYS_capget, &header, data) != 0) return 0;
  uint8_t permissions = 0;
  if ((data[0].effective & (1U << CAP_NET_RAW)) != 0) permissions |= kLinkHasNetRaw;
  return permissions;
}

int RunLinkHelper(int socketFd, pid_t parent) {
  PcapBackend backend;
  LinkServiceSettings settings;
  settings.callerIsRoot = getuid() == 0;
  settings.permissions = RawFramePermissions();
  settings.listed = [&backend](const std::vector<std::string>& names) { backend.KeepOnly(names); };
  LinkService service(
      backend, [socketFd](const LinkMessage& message) { return SendMessage(socketFd, message); },
      settings);
  // One byte more than the longest message, so a longer one shows as such.
  std::vector<uint8_t> buffer(kMaxLinkMessage + 1);
  std::vector<pollfd> waiting;
  std::vector<int> handles;
  std::vector<int> ready;
  for (;;) {
    if (getppid() != parent) return 0;
    waiting.assign(1, pollfd{socketFd, POLLIN, 0});
    handles = service.ReceivingHandles();
    for (int handle : handles) waiting.push_back(pollfd{backend.SelectableFd(handle), POLLIN, 0});
    if (poll(waiting.data(), waiting.size(), kParentCheckMs) < 0) {
      if (errno == EINTR) continue;
      return 1;
    }
    if ((waiting[0].revents & POLLIN) != 0) {
      // Every request waiting is answered before the frames go on.
      for (int i = 0; i < kRequestsPerWake; ++i) {
        const ssize_t got = recv(socketFd, buffer.data(), buffer.size(), MSG_DONTWAIT);
        if (got == 0) return 0;
        if (got < 0) {
          if (errno == EINTR) continue;
          if (errno == EAGAIN) break;
          return 0;
        }
        if (!service.HandleRequest(buffer.data(), static_cast<size_t>(got))) return 1;
      }
    } else if ((waiting[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
      return 0;
    }
    ready.clear();
    for (size_t i = 0; i < handles.size(); ++i)
      if (waiting[i + 1].revents != 0) ready.push_back(handles[i]);
    if (!ready.empty() && !service.DeliverFrames(ready, kFramesPerWake)) return 0;
  }
}

}  // namespace qs
