// Feeds arbitrary requests to quillstream-link's request handling, as an unprivileged program
// could send them, over a scripted backend and a fixed list of interfaces. Input: one byte of
// set-up (bit 0: the caller is root; bit 1: frames wait on every open handle), then messages, each
// as long as its own length field says (cut to what remains). Traps when a refused frame reaches
// the backend, a non-physical interface opens for a caller that is not root, or a reply does not
// decode as it was encoded.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "adapter/link_protocol.h"
#include "link/frame_policy.h"
#include "link/link_service.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/support/scripted_link.h"

namespace {

bool RoundTrips(const qs::LinkMessage& message) {
  std::vector<uint8_t> bytes;
  qs::LinkMessage back;
  return qs::EncodeLinkMessage(message, bytes) &&
         qs::DecodeLinkMessage(bytes.data(), bytes.size(), back) && back.type == message.type;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool entered = false;
  if (!entered) {
    entered = true;
    qs::fuzz::EnterScratchDirectory("link_request");
  }
  if (size == 0) return 0;
  const uint8_t setup = data[0];
  qs::ScriptedBackend backend;
  for (const char* name : {"eth0", "veth0", "wlan0", "eth9"}) {
    qs::ScriptedBackend::Adapter adapter;
    adapter.name = name;
    backend.adapters.push_back(adapter);
  }
  qs::LinkServiceSettings settings;
  settings.survey = [](std::vector<qs::LinkInterface>& list) {
    list = {{"eth0", 2, qs::InterfaceUse::Used, true, {2, 0, 0, 0, 0, 2}},
            {"veth0", 3, qs::InterfaceUse::Virtual, true, {2, 0, 0, 0, 0, 3}},
            {"wlan0", 4, qs::InterfaceUse::Wireless, false, {}}};
    return true;
  };
  settings.callerIsRoot = (setup & 0x01) != 0;
  qs::LinkService service(
      backend,
      [](const qs::LinkMessage& reply) {
        if (!RoundTrips(reply)) __builtin_trap();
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
    at += length;
    if ((setup & 0x02) != 0) {
      for (const qs::ScriptedBackend::Adapter& adapter : backend.adapters)
        backend.Queue(adapter.name,
                      std::vector<uint8_t>(data + 1, data + std::min(size, size_t{61})));
      for (int handle : service.ReceivingHandles()) service.DeliverFrames(handle, 4);
    }
  }
  for (const qs::ScriptedBackend::SentFrame& frame : backend.sent)
    if (qs::SendRefusal(frame.bytes.data(), frame.bytes.size()) != nullptr) __builtin_trap();
  for (const std::string& name : backend.opened)
    if (name != "eth0" && !(settings.callerIsRoot && name == "veth0")) __builtin_trap();
  return 0;
}
