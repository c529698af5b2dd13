/*
 * Moves one remote device to another network in two steps: the local device takes the new key,
 * then the remote device is rekeyed under the key derived from its password. Scanning stays paused
 * across both steps and the undo.
 */
#include "membership/device_key.h"

#include <cstring>

#include "crypto/key_derivation.h"
#include "engine/key_sequences.h"
#include "engine/model/device_model.h"
#include "membership/local_key.h"
#include "membership/temporary_key.h"

namespace qs {

void SetCredentialsPassword(DeviceCredentials& credentials, const char* text) {
  // At most 24 characters are copied, so the terminator lands at index 24 at the latest, the last
  // byte of the 25-byte buffer.
  size_t length = strnlen(text, kDevicePasswordMax);
  std::memcpy(credentials.password, text, length);
  credentials.password[length] = '\0';
}

bool SetDeviceKey(DeviceCredentials& credentials, const char* networkName, bool addMode) {
  int token = SetScanningEnabled(0);
  credentials.result = 0;

  NetworkKey key{};
  if (networkName != nullptr)
    key = KeyOf(networkName);
  else
    MakeTemporaryKey(key.data());

  // When the local device does not take the key, the remote device is never contacted and the
  // result stays 0.
  if (ApplyLocalKey(key.data())) {
    const NetworkKey deviceKey = KeyOf(credentials.password);
    if (addMode) std::memcpy(credentials.mac, kBroadcastMac, 6);
    if (RekeyRemoteDevice(deviceKey.data(), key.data(), credentials.mac, addMode) != 0)
      credentials.result = 1;

    if (networkName == nullptr && credentials.result != 1) {
      // A device may have taken the temporary key without answering: bring it back.
      const NetworkKey selectedKey = KeyOf(SelectedNetworkName().c_str());
      ApplyLocalKey(selectedKey.data());
      // The undo runs on a copy, so a late answer cannot change the MAC in the credentials after
      // the failure.
      uint8_t mac[6];
      std::memcpy(mac, credentials.mac, 6);
      RekeyRemoteDevice(deviceKey.data(), selectedKey.data(), mac, addMode);
    }
  }

  SetScanningEnabled(token);
  return credentials.result == 1;
}

}  // namespace qs
