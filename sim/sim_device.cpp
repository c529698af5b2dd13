// A simulated device as it starts: keys derived from its texts and its factory parameter block.
#include <algorithm>

#include "sim/sim_network.h"

namespace qs {

SimDevice MakeSimDevice(const SimDeviceConfig& config, int adapter) {
  SimDevice device;
  device.config = config;
  device.adapter = adapter;
  device.deviceKey = KeyOf(config.password.c_str());
  device.networkKey = config.networkKey ? *config.networkKey : KeyOf(config.networkName.c_str());
  device.select0Key = device.deviceKey;
  // Block layout: 0-5 the device's MAC, 6-13 its own key, 14 the key select and 15-22 the key of
  // the last installation with a non-zero select, 23-25 the override bytes, the rest zero.
  device.paramBlock.fill(0);
  std::copy(config.mac.begin(), config.mac.end(), device.paramBlock.begin());
  std::copy(device.deviceKey.begin(), device.deviceKey.end(), device.paramBlock.begin() + 6);
  device.paramBlock[14] = 1;
  std::copy(device.networkKey.begin(), device.networkKey.end(), device.paramBlock.begin() + 15);
  return device;
}

}  // namespace qs
