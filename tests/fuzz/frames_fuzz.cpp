// Feeds arbitrary received frames through the receive screening, ReadAnyFrame, the poll-reply wait
// and the reply dispatcher. Input: one byte of engine set-up, then frames of the form
// [adapter][length low][length high][bytes], the last one cut to what remains.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "adapter/adapter_link.h"
#include "diagnostics/trace_logs.h"
#include "engine/model/device_model.h"
#include "engine/receive_path.h"
#include "engine/replies.h"
#include "platform/clock.h"
#include "platform/user_notice.h"
#include "store/branding_profile.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/support/scripted_link.h"
#include "tests/support/virtual_clock.h"

namespace {

const uint8_t kLocalMac[6] = {0x00, 0xB0, 0x52, 0x00, 0x00, 0x11};

// Two adapters; the set-up byte chooses the selection, the High Speed path, whether the local
// device's parameter block was seen, and whether some remote devices are already known.
qs::ScriptedBackend& Prepare(uint8_t setup) {
  auto backend = std::make_unique<qs::ScriptedBackend>();
  for (uint8_t i = 0; i < 2; ++i) {
    qs::ScriptedBackend::Adapter adapter;
    adapter.name = "eth" + std::to_string(i);
    adapter.mac = {0x02, 0x00, 0x00, 0x00, 0x00, static_cast<uint8_t>(i + 1)};
    backend->adapters.push_back(adapter);
  }
  qs::ScriptedBackend& ref = *backend;
  qs::SetAdapterBackend(std::move(backend));
  qs::ResetEngineState();
  qs::OpenAllAdapters();
  qs::EngineState& engine = qs::Engine();
  engine.selectedAdapter = setup & 0x01;
  engine.highSpeed = (setup >> 1) & 0x01;
  qs::SelectedAdapter().paramsValid = (setup >> 2) & 0x01;
  std::memcpy(qs::SelectedAdapter().localMac, kLocalMac, 6);
  if (setup & 0x08) {
    for (int slot = 0; slot < qs::kRemoteSlots; slot += 3) {
      qs::RemoteDevice& device = qs::SelectedTable().devices[slot];
      const uint8_t mac[6] = {0x00, 0xB0, 0x52, 0x00, 0x01, static_cast<uint8_t>(slot)};
      std::memcpy(device.mac, mac, 6);
      device.present = slot % 2 == 0;
      device.stats.current = slot;
    }
  }
  return ref;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static qs::VirtualClock clock;
  static bool entered = false;
  if (!entered) {
    entered = true;
    qs::fuzz::EnterScratchDirectory("frames");
    qs::SetClock(&clock);
    qs::ConnectTraceLogs();
    std::snprintf(qs::Profile().productName, sizeof qs::Profile().productName, "fuzz");
  }
  if (size == 0) return 0;
  const uint8_t setup = data[0];
  qs::ScriptedBackend& backend = Prepare(setup);

  size_t at = 1;
  while (at < size) {
    const std::string adapter = (data[at] & 1) ? "eth1" : "eth0";
    size_t length = 0;
    if (at + 1 < size) length = data[at + 1];
    if (at + 2 < size) length |= static_cast<size_t>(data[at + 2]) << 8;
    at += 3;
    const size_t available = at < size ? size - at : 0;
    if (length > available) length = available;
    // No adapter delivers an empty frame.
    if (length > 0) backend.Queue(adapter, std::vector<uint8_t>(data + at, data + at + length));
    at += length;
  }

  switch ((setup >> 4) & 0x03) {
    case 0:
      qs::ProcessReplies();
      break;
    case 1: {
      uint8_t frame[qs::kReceiveCapacity];
      size_t length = 0;
      while (qs::ReadAnyFrame(frame, length))
        if (length > qs::kReceiveCapacity) __builtin_trap();
      break;
    }
    case 2:
      qs::WaitLocalReply(setup >> 7, 20);
      break;
    default: {
      uint8_t mac[6];
      std::memcpy(mac, qs::kBroadcastMac, 6);
      qs::WaitPollReply(mac, true);
      qs::ProcessReplies();
      break;
    }
  }
  return 0;
}
