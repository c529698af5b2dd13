#include "engine/key_sequences.h"

#include <cstring>

#include "adapter/adapter_link.h"
#include "diagnostics/trace_logs.h"
#include "engine/frames.h"
#include "engine/model/device_model.h"
#include "engine/receive_path.h"
#include "platform/clock.h"

namespace qs {

namespace {

constexpr size_t kInstallKeyLength = 32;
constexpr size_t kInstallKeyHighSpeedLength = 36;
constexpr size_t kRekeyLength = 41;
constexpr uint32_t kVerifyDelayMs = 100;
constexpr uint32_t kVerifyWaitMs = 500;
constexpr int kVerifyAttempts = 3;

// Parameter-block mirror bytes: the reported key, the broadcast key and its select value, and
// the three bytes of the last local override.
constexpr size_t kBlockSelect = 14;
constexpr size_t kBlockBroadcastKey = 15;
constexpr size_t kBlockOverride = 23;

// Reads the parameter block back after a broadcast key installation: true once a block equal to
// the mirror arrives; every different block is dumped to the log.
bool VerifyInstalledKey(int adapter, const uint8_t* source) {
  const uint8_t* mirror = Engine().paramBlock;
  uint8_t frame[kReceiveCapacity];
  size_t length = 0;
  Delay(kVerifyDelayMs);
  for (int attempt = 0; attempt < kVerifyAttempts; ++attempt) {
    SendParamRead(adapter, source, kBroadcastMac, kParamSelectorEeprom);
    const uint32_t start = TickCount();
    while (TickCount() - start < kVerifyWaitMs) {
      if (!ReadAnyFrame(frame, length)) {
        Sleep(1);
        continue;
      }
      const bool block = length >= kParamBlockReplyOffset + kParamBlockSize &&
                         frame[kOffsetType] == kEntryParamBlock &&
                         frame[kOffsetLength] == kParamBlockReplyLength && frame[kOffsetData] == 1;
      if (!block) continue;
      if (std::memcmp(frame + kParamBlockReplyOffset, mirror, kParamBlockSize) == 0) return true;
      AppendMemoryDump(kDumpSetnek, frame + kParamBlockReplyOffset, kParamBlockSize);
    }
  }
  return false;
}

}  // namespace

bool InstallKey(int adapter, const uint8_t* source, const uint8_t* destination, uint8_t select,
                const uint8_t key[8], uint8_t overrideValue, bool withOverride, bool temporary) {
  EngineState& engine = Engine();
  if (engine.highSpeed != 0) return false;
  const int scanToken = SetScanningEnabled(0);

  uint8_t from[6];
  uint8_t to[6];
  std::memcpy(from, source, 6);
  std::memcpy(to, destination, 6);
  uint8_t* block = engine.paramBlock;

  uint8_t frame[kInstallKeyLength] = {};
  WriteFrameHeader(frame, to, from);
  frame[kOffsetEntryCount] = withOverride ? 2 : 1;
  frame[kOffsetType] = kEntrySetKey;
  frame[kOffsetLength] = 9;
  frame[kOffsetData] = select;
  std::memcpy(frame + kOffsetData + 1, key, 8);
  if (withOverride) {
    frame[26] = kEntryLocalOverride;
    frame[27] = 3;
    frame[28] = block[kBlockOverride] | 0x40;
    frame[29] = temporary ? (block[kBlockOverride + 1] | 1) : block[kBlockOverride + 1];
    frame[30] = overrideValue;
  }
  SendFrame(adapter, frame, sizeof frame);

  if (!temporary) {
    block[kBlockOverride] |= 0x40;
    block[kBlockOverride + 2] = overrideValue;
  }
  const bool broadcast = MacEqual(to, kBroadcastMac);
  if (select != 0 && broadcast) {
    std::memcpy(block + kBlockBroadcastKey, key, 8);
    block[kBlockSelect] = select;
  }

  const bool paramsValid =
      adapter >= 0 && adapter < kMaxAdapters && engine.adapters[adapter].paramsValid != 0;
  const bool verified =
      paramsValid && select != 0 && broadcast && VerifyInstalledKey(adapter, from);
  SetScanningEnabled(scanToken);
  return verified;
}

int InstallKeyHighSpeed(const uint8_t key[8]) {
  uint8_t localMac[6];
  std::memcpy(localMac, SelectedLocalMac(), 6);
  uint8_t frame[kInstallKeyHighSpeedLength] = {};
  WriteFrameHeader(frame, localMac, SelectedHostMac());
  frame[kOffsetEntryCount] = 1;
  frame[kOffsetType] = kEntrySetKey;
  frame[kOffsetLength] = 9;
  frame[kOffsetData] = 0x01;
  std::memcpy(frame + kOffsetData + 1, key, 8);
  SendFrame(Engine().selectedAdapter, frame, sizeof frame);
  int result = kRekeyNothing;
  WaitKeyConfirm(localMac, result);
  return result;
}

int RekeyRemoteHighSpeed(uint8_t* mac, const uint8_t networkKey[8], const uint8_t deviceKey[8]) {
  uint8_t frame[kRekeyLength] = {};
  WriteFrameHeader(frame, kBroadcastMac, SelectedHostMac());
  frame[14] = 1;
  frame[15] = kEntryRekey;
  frame[16] = 10;
  frame[17] = 0x01;
  frame[18] = 0x00;
  std::memcpy(frame + 19, deviceKey, 8);
  // The key entry rides embedded behind the device key, with its own ethertype and count.
  frame[27] = kMgmtEthertype >> 8;
  frame[28] = kMgmtEthertype & 0xFF;
  frame[29] = 1;
  frame[30] = kEntrySetKey;
  frame[31] = 9;
  frame[32] = 0x01;
  std::memcpy(frame + 33, networkKey, 8);
  SendFrame(Engine().selectedAdapter, frame, sizeof frame);

  int result = kRekeyNothing;
  if (!WaitKeyConfirm(mac, result)) ProbeDevice(mac, result, MacEqual(mac, kBroadcastMac));
  return result;
}

int RekeyRemoteDevice(const uint8_t deviceKey[8], const uint8_t networkKey[8], uint8_t* mac,
                      bool anyDevice) {
  EngineState& engine = Engine();
  if (engine.highSpeed != 0) {
    if (!anyDevice) return RekeyRemoteHighSpeed(mac, networkKey, deviceKey);
    uint8_t answered[6];
    std::memcpy(answered, kBroadcastMac, 6);
    const int result = RekeyRemoteHighSpeed(answered, networkKey, deviceKey);
    if (result != kRekeyNothing) std::memcpy(mac, answered, 6);
    return result;
  }

  const int adapter = engine.selectedAdapter;
  uint8_t hostMac[6];
  std::memcpy(hostMac, SelectedHostMac(), 6);
  // The device key goes to the local device under select 0, the network key to the remote device
  // under select 1; all three are temporary, so the mirror keeps its override bytes.
  InstallKey(adapter, hostMac, kBroadcastMac, 0, deviceKey, 0, true, true);
  InstallKey(adapter, hostMac, mac, 1, networkKey, 1, false, true);
  const uint8_t* block = engine.paramBlock;
  const uint8_t overrideBytes[3] = {static_cast<uint8_t>(block[kBlockOverride] | 0x40),
                                    static_cast<uint8_t>(block[kBlockOverride + 1] | 1), 1};
  SendLocalOverride(adapter, hostMac, kBroadcastMac, overrideBytes);

  int result = kRekeyNothing;
  if (!WaitKeyConfirm(mac, result)) ProbeDevice(mac, result, anyDevice);
  return result;
}

}  // namespace qs
