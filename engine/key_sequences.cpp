/*
 * Sends the frames that install network keys and waits for a sign that they took effect.
 * InstallKey also maintains the parameter-block mirror in the engine state and, for a broadcast
 * key, compares it with what the local device reports. RekeyRemoteDevice chooses between the High
 * Speed frame and a series of InstallKey calls by the engine's highSpeed flag. Both ways then wait
 * for a key confirm and fall back to a poll. These calls block while they wait.
 */
#include "engine/key_sequences.h"

#include <cstring>

#include "adapter/adapter_link.h"
#include "engine/engine_hooks.h"
#include "engine/frames.h"
#include "engine/model/device_model.h"
#include "engine/receive_path.h"
#include "platform/clock.h"
#include "protocol/frame_io.h"

namespace qs {

namespace {

constexpr size_t kInstallKeyLength = 32;
constexpr size_t kInstallKeyHighSpeedLength = 36;
constexpr uint32_t kVerifyDelayMs = 100;
constexpr uint32_t kVerifyWaitMs = 500;
constexpr int kVerifyAttempts = 3;

// Parameter-block mirror bytes: the broadcast key and its select value, and the three bytes of
// the last local override.
constexpr size_t kMirrorSelect = kBlockSelect.offset;
constexpr size_t kMirrorBroadcastKey = kBlockBroadcastKey.offset;
constexpr size_t kMirrorOverride = kBlockOverride.offset;

// Reads the parameter block back after a broadcast key installation: true once a block equal to
// the mirror arrives; every different block is dumped to the log.
bool VerifyInstalledKey(int adapter, const uint8_t* source) {
  const uint8_t* mirror = Engine().paramBlock;
  uint8_t frame[kReceiveCapacity];
  size_t length = 0;
  Delay(kVerifyDelayMs);
  // Without a matching block this takes about 100 + 3 * 500 = 1600 ms before it gives up.
  for (int attempt = 0; attempt < kVerifyAttempts; ++attempt) {
    SendParamRead(adapter, source, kBroadcastMac, kParamSelectorEeprom);
    const uint32_t start = TickCount();
    // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 it
    // gives 32.
    while (TickCount() - start < kVerifyWaitMs) {
      if (!ReadAnyFrame(frame, length)) {
        Sleep(1);
        continue;
      }
      const FrameReader reply(frame, length);
      const uint8_t* block = reply.Bytes(kParamBlockField);
      // ReadAnyFrame also returns true for a frame that is not management, with length 0; its
      // block is absent, and the null test drops it before the comparison.
      if (block == nullptr || !reply.ByteIs(kEntryTypeField, kEntryParamBlock) ||
          !reply.ByteIs(kEntryLengthField, kParamBlockReplyLength) ||
          !reply.ByteIs(kFirstDataField, kParamFromEeprom))
        continue;
      // The whole block has to match, not just the key, so the mirror must be up to date before
      // this function is called.
      if (std::memcmp(block, mirror, kParamBlockSize) == 0) return true;
      ReportMemoryDump(kDumpSetnek, block, kParamBlockSize);
    }
  }
  return false;
}

}  // namespace

bool InstallKey(int adapter, const uint8_t* source, const uint8_t* destination, uint8_t select,
                const uint8_t key[8], uint8_t overrideValue, bool withOverride, bool temporary) {
  EngineState& engine = Engine();
  if (engine.highSpeed != 0) return false;
  // Every path from here on must reach the call that hands the token back, or scanning stays
  // paused.
  const int scanToken = SetScanningEnabled(0);

  const MacAddress from = MacAt(source);
  const MacAddress to = MacAt(destination);
  uint8_t* block = engine.paramBlock;

  uint8_t frame[kInstallKeyLength] = {};
  FrameWriter writer(frame, sizeof frame);
  // The last argument counts the entries and must agree with whether the override entry is
  // appended below.
  writer.SingleEntry(to.data(), from.data(), kEntrySetKey, kSetKeyLengthByte, withOverride ? 2 : 1);
  writer.Byte(kSetKeySelectField, select);
  writer.Bytes(kSetKeyField, key);
  if (withOverride) {
    // Bit 6 of the first byte is set in each case, bit 0 of the second only for a temporary
    // installation: mirrored 0x12 0x04 goes out as 0x52 0x05, or as 0x52 0x04 when permanent.
    const uint8_t overrideBytes[kOverrideLength] = {
        static_cast<uint8_t>(block[kMirrorOverride] | 0x40),
        static_cast<uint8_t>(temporary ? (block[kMirrorOverride + 1] | 1)
                                       : block[kMirrorOverride + 1]),
        overrideValue};
    writer.Byte(kSecondEntryTypeField, kEntryLocalOverride);
    writer.Byte(kSecondEntryLengthField, kOverrideLengthByte);
    writer.Bytes({kSecondEntryData, kOverrideLength}, overrideBytes);
  }
  SendFrame(adapter, frame, sizeof frame);

  // The second override byte needs no update, since a permanent installation sends it just as
  // mirrored.
  if (!temporary) {
    block[kMirrorOverride] |= 0x40;
    block[kMirrorOverride + 2] = overrideValue;
  }
  const bool broadcast = MacEqual(to.data(), kBroadcastMac);
  // A key sent under select 0 or to a single device leaves the mirrored key alone. This update has
  // to come before the verification, which compares against it.
  if (select != 0 && broadcast) {
    std::memcpy(block + kMirrorBroadcastKey, key, 8);
    block[kMirrorSelect] = select;
  }

  const bool paramsValid =
      adapter >= 0 && adapter < kMaxAdapters && engine.adapters[adapter].paramsValid != 0;
  // The cheap conditions come first, so the wait of the read-back is spent only on a broadcast key
  // and once a parameter block has been seen on this adapter.
  const bool verified =
      paramsValid && select != 0 && broadcast && VerifyInstalledKey(adapter, from.data());
  // Handing back the token instead of 1 keeps scanning paused if the caller had already paused it.
  SetScanningEnabled(scanToken);
  return verified;
}

int InstallKeyHighSpeed(const uint8_t key[8]) {
  // WaitKeyConfirm writes the sender's MAC through its argument, so it gets a copy and not the
  // adapter record.
  MacAddress localMac = MacAt(SelectedLocalMac());
  uint8_t frame[kInstallKeyHighSpeedLength] = {};
  FrameWriter writer(frame, sizeof frame);
  writer.SingleEntry(localMac.data(), SelectedHostMac(), kEntrySetKey, kSetKeyLengthByte);
  writer.Byte(kSetKeySelectField, 0x01);
  writer.Bytes(kSetKeyField, key);
  SendFrame(Engine().selectedAdapter, frame, sizeof frame);
  int result = kRekeyNothing;
  WaitKeyConfirm(localMac.data(), result);
  return result;
}

int RekeyRemoteHighSpeed(uint8_t* mac, const uint8_t networkKey[8], const uint8_t deviceKey[8]) {
  uint8_t frame[kRekeyFrameLength] = {};
  FrameWriter writer(frame, sizeof frame);
  writer.SingleEntry(kBroadcastMac, SelectedHostMac(), kEntryRekey, kRekeyLengthByte);
  writer.Byte(kRekeyFlagField, 0x01);
  writer.Byte(kRekeyReservedField, 0x00);
  writer.Bytes(kRekeyDeviceKeyField, deviceKey);
  // The key entry rides embedded behind the device key, with its own ethertype and count.
  writer.Be16(kRekeyEthertypeField, kMgmtEthertype);
  writer.Byte(kRekeyCountField, 1);
  writer.Byte(kRekeyTypeField, kEntrySetKey);
  writer.Byte(kRekeyLengthField, kSetKeyLengthByte);
  writer.Byte(kRekeySelectField, 0x01);
  writer.Bytes(kRekeyNetworkKeyField, networkKey);
  SendFrame(Engine().selectedAdapter, frame, sizeof frame);

  int result = kRekeyNothing;
  // The frame went to broadcast, so mac decides whose confirm counts: the broadcast address
  // accepts any device but the local one. The poll is sent only after the confirm wait of 3700 ms
  // has run out, and its own wait adds up to 200 ms.
  if (!WaitKeyConfirm(mac, result)) ProbeDevice(mac, result, MacEqual(mac, kBroadcastMac));
  return result;
}

int RekeyRemoteDevice(const uint8_t deviceKey[8], const uint8_t networkKey[8], uint8_t* mac,
                      bool anyDevice) {
  EngineState& engine = Engine();
  if (engine.highSpeed != 0) {
    if (!anyDevice) return RekeyRemoteHighSpeed(mac, networkKey, deviceKey);
    // The broadcast address makes the wait accept any remote device. Using a copy leaves the
    // caller's mac untouched when nothing answers.
    MacAddress answered = MacAt(kBroadcastMac);
    const int result = RekeyRemoteHighSpeed(answered.data(), networkKey, deviceKey);
    if (result != kRekeyNothing) CopyMac(mac, answered);
    return result;
  }

  const int adapter = engine.selectedAdapter;
  const MacAddress hostMac = MacAt(SelectedHostMac());
  // The device key goes to the local device under select 0, the network key to the remote device
  // under select 1; all three are temporary, so the mirror keeps its override bytes.
  InstallKey(adapter, hostMac.data(), kBroadcastMac, 0, deviceKey, 0, true, true);
  InstallKey(adapter, hostMac.data(), mac, 1, networkKey, 1, false, true);
  const uint8_t* block = engine.paramBlock;
  // The same temporary form as in InstallKey, now with 1 as the last byte where the first call
  // sent 0: mirrored 0x00 0x00 goes out as 0x40 0x01 0x01.
  const uint8_t overrideBytes[3] = {static_cast<uint8_t>(block[kMirrorOverride] | 0x40),
                                    static_cast<uint8_t>(block[kMirrorOverride + 1] | 1), 1};
  SendLocalOverride(adapter, hostMac.data(), kBroadcastMac, overrideBytes);

  int result = kRekeyNothing;
  // The confirm is matched against mac; in the poll that follows, anyDevice lets another device's
  // reply count too, and its MAC then replaces mac.
  if (!WaitKeyConfirm(mac, result)) ProbeDevice(mac, result, anyDevice);
  return result;
}

}  // namespace qs
