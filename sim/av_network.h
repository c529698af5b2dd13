// The HomePlug AV devices of a simulated powerline and how they answer the AV frames a host adapter
// sends. The AV device cabled to the adapter answers what is addressed to it (its own address or
// the local-management address 00:B0:52:00:00:01) and carries the rest onto the mains, where the
// devices of its network (plugged, on the same wiring, with the same NMK) answer what is
// addressed to them; a broadcast reaches all of them. Each answer goes to the requester.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "protocol/av_frames.h"
#include "sim/sim_config.h"

namespace qs {

// An AV device as it runs: its configuration plus its keys, which frames change.
struct SimAvDevice {
  SimAvDeviceConfig config;
  int adapter = -1;  // index of the host adapter it is cabled to; -1 for a remote device
  AvKey dak{};
  AvKey nmk{};
};

// One answer of a device, to be queued with the device's latency and loss.
struct SimAvReply {
  const SimAvDevice* from = nullptr;
  std::vector<uint8_t> frame;
};

class SimAvNetwork {
 public:
  explicit SimAvNetwork(const SimConfig& config);

  // The local devices first (in adapter order), then the remote ones.
  std::vector<SimAvDevice>& Devices() { return devices_; }
  const std::vector<SimAvDevice>& Devices() const { return devices_; }
  SimAvDevice* Find(const uint8_t mac[6]);
  // The AV device cabled to `adapter`, or nullptr.
  SimAvDevice* LocalDevice(int adapter);
  // Adds a remote device (false when there are already kMaxSimAvRemotes or the MAC is taken).
  bool AddRemote(const SimAvDeviceConfig& config);

  // The other devices of `device`'s network, in device order; empty for an unplugged device.
  std::vector<const SimAvDevice*> NetworkPeers(const SimAvDevice& device) const;
  // What `device` reports as its networks: none while it is alone, else its one network with
  // every other station and the rates of its links to them. The first device of a network in
  // device order is its coordinator; TEIs follow device order from 1.
  std::vector<AvNetworkInfo> NetworkInfoOf(const SimAvDevice& device) const;
  // The link from `from` to `to` as `from` reports it.
  SimAvLink LinkRates(const SimAvDevice& from, const SimAvDevice& to) const;

  // Answers a frame host adapter `adapter` sent; nothing for a frame that is not an AV request.
  std::vector<SimAvReply> Answer(int adapter, const uint8_t* frame, size_t length);

 private:
  void Answer(SimAvDevice& device, const AvHeader& header, const uint8_t* frame, size_t length,
              std::vector<SimAvReply>& replies);
  void SetKey(SimAvDevice& device, const AvSetKey& key);

  std::vector<SimAvDevice> devices_;
};

// Builds a device from its configuration: its DAK and NMK derived.
SimAvDevice MakeSimAvDevice(const SimAvDeviceConfig& config, int adapter);

}  // namespace qs
