// A simulated device as it starts: keys derived from its texts and its factory parameter block.
#include "protocol/frame_io.h"
#include "sim/sim_network.h"

namespace qs {

SimDevice MakeSimDevice(const SimDeviceConfig& config, int adapter) {
  SimDevice device;
  device.config = config;
  device.adapter = adapter;
  device.deviceKey = KeyOf(config.password.c_str());
  device.networkKey = config.networkKey ? *config.networkKey : KeyOf(config.networkName.c_str());
  device.select0Key = device.deviceKey;
  device.paramBlock.fill(0);
  FrameWriter block(device.paramBlock.data(), device.paramBlock.size());
  block.Mac(kBlockMac, config.mac.data());
  block.Bytes(kBlockReportedKey, device.deviceKey.data());
  block.Byte(kBlockSelect, 1);
  block.Bytes(kBlockBroadcastKey, device.networkKey.data());
  return device;
}

}  // namespace qs
