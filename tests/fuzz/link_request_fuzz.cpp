// Feeds arbitrary requests to quillstream-link's request handling, as an unprivileged program
// could send them, over a scripted backend and a fixed list of interfaces. Input: one byte of
// set-up (bit 0: the caller is root; bit 1: frames wait on every open handle; bit 2: the
// administrator's file allows eth9 alone), then messages, each as long as its own length field
// says (cut to what remains). Traps when a frame of the wrong shape or from a source the helper
// may not use reaches the backend, a frame for another host is delivered, an interface opens that
// may not (not physical for a caller that is not root, or left out by the administrator's file),
// or a reply does not decode as it was encoded.
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "adapter/link_protocol.h"
#include "link/frame_policy.h"
#include "link/link_service.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/support/scripted_link.h"

namespace {

using Mac = std::array<uint8_t, 6>;

bool RoundTrips(const qs::LinkMessage& message) {
  std::vector<uint8_t> bytes;
  qs::LinkMessage back;
  return qs::EncodeLinkMessage(message, bytes) &&
         qs::DecodeLinkMessage(bytes.data(), bytes.size(), back) && back.type == message.type;
}

Mac At(const std::vector<uint8_t>& frame, size_t offset) {
  Mac mac{};
  std::memcpy(mac.data(), frame.data() + offset, 6);
  return mac;
}

// What the helper may do on each adapter (by handle): the addresses heard in frames it delivered
// and the sources its sends used.
struct Seen {
  std::map<int, std::set<Mac>> heard, used;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool entered = false;
  if (!entered) {
    entered = true;
    qs::fuzz::EnterScratchDirectory("link_request");
    std::ofstream("allow-eth9.conf") << "eth9\n";
  }
  if (size == 0) return 0;
  const uint8_t setup = data[0];
  qs::ScriptedBackend backend;
  for (const char* name : {"eth0", "veth0", "wlan0", "eth9"}) {
    qs::ScriptedBackend::Adapter adapter;
    adapter.name = name;
    adapter.mac = {0x02, 0, 0, 0, 0, static_cast<uint8_t>(backend.adapters.size() + 1)};
    backend.adapters.push_back(adapter);
  }
  const std::vector<qs::LinkInterface> interfaces = {
      {"eth0", 2, qs::InterfaceUse::Used, true, {2, 0, 0, 0, 0, 1}},
      {"veth0", 3, qs::InterfaceUse::Virtual, true, {2, 0, 0, 0, 0, 2}},
      {"wlan0", 4, qs::InterfaceUse::Wireless, false, {}},
      {"eth9", 9, qs::InterfaceUse::NoCarrier, true, {2, 0, 0, 0, 0, 4}}};
  qs::LinkServiceSettings settings;
  settings.survey = [&](std::vector<qs::LinkInterface>& list) {
    list = interfaces;
    return true;
  };
  settings.inspect = [&](const std::string& name, qs::InterfaceVerdict& verdict) {
    for (const qs::LinkInterface& entry : interfaces)
      if (entry.name == name) {
        verdict = {entry.name, entry.index, entry.use};
        return true;
      }
    return false;
  };
  const bool allowFile = (setup & 0x04) != 0;
  settings.allowedFile = allowFile ? "allow-eth9.conf" : "no-such.conf";
  uint64_t now = 0;
  settings.nowMs = [&now] { return now; };
  settings.callerIsRoot = (setup & 0x01) != 0;
  Seen seen;
  auto own = [&](int handle) {
    return handle >= 0 && handle < static_cast<int>(backend.adapters.size())
               ? backend.adapters[handle].mac
               : Mac{};
  };
  size_t checkedSends = 0;
  // Every frame that went out since the last look: the right shape, from the interface's own
  // address or one heard on it; its source counts as used from then on.
  auto checkSends = [&] {
    for (; checkedSends < backend.sent.size(); ++checkedSends) {
      const std::vector<uint8_t>& frame = backend.sent[checkedSends].bytes;
      if (qs::FrameShapeRefusal(frame.data(), frame.size()) != nullptr) __builtin_trap();
      int handle = 0;
      while (backend.adapters[handle].name != backend.sent[checkedSends].adapter) ++handle;
      const Mac source = At(frame, 6);
      if (source != own(handle) && seen.heard[handle].count(source) == 0) __builtin_trap();
      seen.used[handle].insert(source);
    }
  };
  qs::LinkService service(
      backend,
      [&](const qs::LinkMessage& reply) {
        if (!RoundTrips(reply)) __builtin_trap();
        for (const qs::LinkFrame& frame : reply.frames) {
          if (frame.bytes.size() < 14) __builtin_trap();
          const Mac destination = At(frame.bytes, 0);
          const bool forUs = (destination[0] & 0x01) != 0 || destination == own(frame.handle) ||
                             seen.used[frame.handle].count(destination) != 0;
          if (!forUs) __builtin_trap();
          const Mac source = At(frame.bytes, 6);
          if ((source[0] & 0x01) == 0 && source != own(frame.handle))
            seen.heard[frame.handle].insert(source);
        }
        return true;
      },
      settings);

  size_t at = 1;
  while (at < size) {
    size_t length = size - at;
    if (length >= 4) {
      const size_t claimed = static_cast<size_t>(data[at]) << 24 | data[at + 1] << 16 |
                             data[at + 2] << 8 | data[at + 3];
      if (claimed > 0 && claimed < length) length = claimed;
    }
    if (!service.HandleRequest(data + at, length)) break;
    checkSends();
    at += length;
    now += 7;
    if ((setup & 0x02) != 0) {
      for (const qs::ScriptedBackend::Adapter& adapter : backend.adapters)
        backend.Queue(adapter.name,
                      std::vector<uint8_t>(data + 1, data + std::min(size, size_t{61})));
      service.DeliverFrames(service.ReceivingHandles(), 4);
    }
  }
  for (const std::string& name : backend.opened) {
    const bool physical = name == "eth0" || name == "eth9";
    const bool mayOpen =
        settings.callerIsRoot ? name != "wlan0" : physical && (!allowFile || name == "eth9");
    if (!mayOpen) __builtin_trap();
  }
  return 0;
}
