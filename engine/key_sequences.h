// Key installation with its verification read-back, and the re-keying of remote devices.
// Results of the re-key sequences: 0 nothing answered, 1 only the poll answered, 2 confirmed.
#pragma once

#include <cstdint>

namespace qs {

constexpr int kRekeyNothing = 0;
constexpr int kRekeyPolled = 1;
constexpr int kRekeyConfirmed = 2;

// True only when the installation was verified by reading the parameter block back (broadcast,
// select non-zero, the adapter's parameter block seen); false on the High Speed path, where
// nothing is sent. Pauses the scan cycle for its duration.
bool InstallKey(int adapter, const uint8_t* source, const uint8_t* destination, uint8_t select,
                const uint8_t key[8], uint8_t overrideValue, bool withOverride, bool temporary);
// Installs the network key on the High Speed local device: 2 when it confirmed, else 0.
int InstallKeyHighSpeed(const uint8_t key[8]);
// The 41-byte re-key frame to broadcast; `mac` receives the device that answered.
int RekeyRemoteHighSpeed(uint8_t* mac, const uint8_t networkKey[8], const uint8_t deviceKey[8]);
int RekeyRemoteDevice(const uint8_t deviceKey[8], const uint8_t networkKey[8], uint8_t* mac,
                      bool anyDevice);

}  // namespace qs
