// The simulated devices answering arbitrary frames, as quillstream-sim does for whatever arrives on
// its interface. The first byte picks the network (HomePlug 1.0 or High Speed local device, each
// beside an AV local device with AV stations); the rest is the frame. Every reply must be a whole
// Ethernet frame of 60 to 1514 bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "sim/sim_config.h"
#include "sim/sim_network.h"

namespace {

qs::SimConfig NetworkOfKind(qs::SimKind kind) {
  qs::SimConfig config = qs::DefaultSimConfig();
  config.latencyMs = 0;
  config.adapters[0].local->kind = kind;
  for (size_t i = 0; i < config.remotes.size(); i += 2)
    config.remotes[i].kind = qs::SimKind::HighSpeed;
  config.remotes[1].firmware.text1.assign(200, 'x');  // counted strings longer than fit
  qs::SimAvDeviceConfig av;
  av.mac = {0x00, 0xB0, 0x52, 0xAA, 0x00, 0x01};
  av.password = "AVLK-MNPQ-RSTU-VWXY";
  config.adapters[0].avLocal = av;
  for (uint8_t i = 2; i < 5; ++i) {
    av.mac[5] = i;
    av.password = "AV-STATION-" + std::to_string(i);
    av.firmware.assign(80, 'v');  // longer than the version field
    av.links = {{{0x00, 0xB0, 0x52, 0xAA, 0x00, 0x02}, 900, 1}};
    config.avRemotes.push_back(av);
  }
  return config;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const qs::SimNetwork homePlug(NetworkOfKind(qs::SimKind::HomePlug10));
  static const qs::SimNetwork highSpeed(NetworkOfKind(qs::SimKind::HighSpeed));
  if (size < 1) return 0;
  qs::SimNetwork network = (data[0] & 1) ? highSpeed : homePlug;
  size_t queued = network.Transmit(0, data + 1, size - 1);
  std::vector<uint8_t> reply;
  bool unfiltered = false;
  size_t taken = 0;
  while (network.TakeReply(0, reply, unfiltered)) {
    if (reply.size() < 60 || reply.size() > 1514) __builtin_trap();
    ++taken;
  }
  if (taken != queued) __builtin_trap();
  return 0;
}
