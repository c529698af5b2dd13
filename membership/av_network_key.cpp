/*
 * Derives network keys from names or random bytes, and puts the selected network's key back on the
 * local device after a test.
 */
#include "membership/av_network_key.h"

#include <random>

#include "engine/av_key_sequences.h"
#include "engine/model/device_model.h"
#include "membership/local_key.h"

namespace qs {

std::string AvNetworkPasswordOf(std::string_view networkName) {
  if (networkName == kPublicNetworkName) return kPublicAvNetworkPassword;
  return std::string(networkName);
}

AvKey AvNetworkKeyOf(std::string_view networkName) {
  return NetworkMembershipKeyOf(AvNetworkPasswordOf(networkName));
}

AvKey MakeTemporaryNmk() {
  std::random_device source;
  // Drawn as unsigned because the standard does not allow uint8_t as this distribution's type; the
  // range 0 to 255 makes the cast lossless.
  std::uniform_int_distribution<unsigned> byte(0, 255);
  AvKey key{};
  for (uint8_t& b : key) b = static_cast<uint8_t>(byte(source));
  return key;
}

void ReapplyAvNetworkKey() {
  const int token = SetScanningEnabled(0);
  ApplyAvLocalKey(AvNetworkKeyOf(SelectedNetworkName()));
  SetScanningEnabled(token);
}

}  // namespace qs
