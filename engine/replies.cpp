// The reply dispatcher and its handlers. A frame is only ever read up to the length that was
// received: fields, entries and strings that did not arrive count as absent.
#include "engine/replies.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "adapter/adapter_link.h"
#include "diagnostics/trace_logs.h"
#include "engine/frames.h"
#include "engine/model/device_model.h"
#include "engine/receive_path.h"
#include "platform/clock.h"

namespace qs {

namespace {

constexpr size_t kTextSize = 80;

// HomePlug 1.0 network-statistics reply.
constexpr size_t kStatsLocalFails = 20;
constexpr size_t kStatsLocalDrops = 22;
constexpr size_t kStatsFirstEntry = 24;
constexpr size_t kStatsEntrySize = 12;
constexpr int kStatsEntryCount = 15;
constexpr uint8_t kStatsRequestMarker = 0x80;

// Vendor network-statistics reply: 14-byte entries of MAC and big-endian rate value.
constexpr size_t kVendorFirstEntry = 21;
constexpr size_t kVendorEntrySize = 14;
constexpr size_t kVendorEntryUsed = 8;  // MAC and rate; the rest is not read

// Vendor version reply.
constexpr size_t kVersionFlags = 21;
constexpr size_t kVersionForm = 23;
constexpr size_t kVersionMajor = 24;
constexpr size_t kVersionMinor = 25;
constexpr size_t kVersionStrings = 26;
constexpr uint8_t kVersionFromRemote = 0x01;
constexpr uint8_t kVersionFixedForm = 1;
constexpr uint8_t kVersionMinor12 = 0x15;

// Parameter-block reply.
constexpr uint8_t kParamFromEeprom = 1;
constexpr uint8_t kParamFromRam = 2;

constexpr size_t kVendorSubtypeOffset = kOffsetData + 3;

uint16_t ReadLe16(const uint8_t* frame, size_t length, size_t offset) {
  if (offset + 2 > length) return 0;
  return static_cast<uint16_t>(frame[offset] | frame[offset + 1] << 8);
}

uint16_t ReadBe16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] << 8 | p[1]);
}

void RefreshWithPhase(int phase) {
  const RefreshRoutine& refresh = Engine().refreshCallback;
  if (refresh) refresh(phase);
}

// The version text of a reply: one of the two fixed texts, or the numbers.
void FormatVersionText(char* text, size_t size, uint8_t form, uint8_t major, uint8_t minor) {
  if (form == kVersionFixedForm)
    std::snprintf(text, size, "%s", minor == kVersionMinor12 ? "Version 1.2" : "Version 1.4");
  else
    std::snprintf(text, size, "Version %d.%d", major, minor);
}

// The local rate value: the mean of the leading run of present slots with a known rate, in the
// units of the HomePlug 1.0 formula.
uint16_t LocalRateValue(const DeviceTable& table) {
  double sum = 0.0;
  int count = 0;
  for (const RemoteDevice& slot : table.devices) {
    if (slot.present == 0 || slot.stats.current == 0.0) break;
    sum += slot.stats.current;
    ++count;
  }
  if (count == 0) return 0;
  // Truncated toward zero and kept modulo 2^16, as a 16-bit store of the integer value would. A
  // rate that is not a number (read from a damaged database file) gives value 0.
  double value = std::trunc(sum * 42.0 / count);
  if (std::isnan(value)) return 0;
  value = std::clamp(value, -2147483648.0, 2147483647.0);
  return static_cast<uint16_t>(static_cast<int32_t>(value));
}

}  // namespace

void CopyCountedString(char* destination, const uint8_t* counted, size_t available) {
  std::memset(destination, 0, kTextSize);
  size_t n = available > 0 ? counted[0] : 0;
  if (n == 0) {
    destination[0] = ' ';
    return;
  }
  n = std::min({n, available - 1, kTextSize - 1});
  std::memcpy(destination, counted + 1, n);
}

void HandleVersionReply(const uint8_t* frame, size_t length) {
  // Without its fixed part the reply says nothing: not who sent it, not which version.
  if (length <= kVersionMinor) return;
  EngineState& engine = Engine();
  char version[sizeof engine.localVersionText];
  FormatVersionText(version, sizeof version, frame[kVersionForm], frame[kVersionMajor],
                    frame[kVersionMinor]);
  size_t firstAvailable = length - kVersionStrings;
  size_t secondOffset = kVersionStrings + 1 + (firstAvailable > 0 ? frame[kVersionStrings] : 0);
  size_t secondAvailable = length > secondOffset ? length - secondOffset : 0;
  const uint8_t* second = secondAvailable > 0 ? frame + secondOffset : frame;

  const uint8_t* source = frame + 6;
  if (frame[kVersionFlags] & kVersionFromRemote) {
    RemoteDevice* slot = FindRemoteDevice(source);
    if (slot == nullptr) return;
    slot->present = 1;
    slot->missesLeft = engine.missesTillDrop;
    if (slot->kind != kKindHighSpeed) slot->kindChanged = 1;
    slot->kind = kKindHighSpeed;
    std::memset(slot->versionText, 0, sizeof slot->versionText);
    std::snprintf(slot->versionText, sizeof slot->versionText, "%s", version);
    CopyCountedString(slot->infoText1, frame + kVersionStrings, firstAvailable);
    CopyCountedString(slot->infoText2, second, secondAvailable);
    return;
  }
  SetLocalDeviceMac(source);
  engine.localVersionSeen = 1;
  std::memset(engine.localVersionText, 0, sizeof engine.localVersionText);
  std::snprintf(engine.localVersionText, sizeof engine.localVersionText, "%s", version);
  CopyCountedString(engine.localInfoText1, frame + kVersionStrings, firstAvailable);
  CopyCountedString(engine.localInfoText2, second, secondAvailable);
}

void HandleVendorStats(const uint8_t* frame, size_t length) {
  if (length <= kOffsetLength) return;
  uint8_t lengthByte = frame[kOffsetLength];
  size_t count = lengthByte < 3 ? 0 : (lengthByte - 3) / kVendorEntrySize;
  for (size_t k = 0; k < count; ++k) {
    size_t offset = kVendorFirstEntry + k * kVendorEntrySize;
    if (offset + kVendorEntryUsed > length) break;  // the rest of the list did not arrive
    const uint8_t* entry = frame + offset;
    if (RemoteDevice* slot = FindRemoteDevice(entry))
      UpdateRateStats(slot->stats, ReadBe16(entry + 6), 0, 0, RateFormula::HighSpeed);
  }
}

void HandleNetworkStats(const uint8_t* frame, size_t length) {
  EngineState& engine = Engine();
  DeviceTable& table = SelectedTable();
  if (engine.highSpeed) {
    HandleVendorStats(frame, length);
  } else {
    for (RemoteDevice& slot : table.devices) {
      if (slot.present == 0) continue;
      for (int k = 0; k < kStatsEntryCount; ++k) {
        size_t offset = kStatsFirstEntry + k * kStatsEntrySize;
        if (offset + kStatsEntrySize > length) break;
        uint8_t mac[6];
        std::memcpy(mac, frame + offset, 6);
        mac[0] &= 0xFE;
        if (!MacEqual(mac, slot.mac)) continue;
        UpdateRateStats(slot.stats, ReadLe16(frame, length, offset + 6),
                        ReadLe16(frame, length, offset + 8), ReadLe16(frame, length, offset + 10),
                        RateFormula::HomePlug10);
        break;
      }
    }
  }
  UpdateRateStats(table.localStats, LocalRateValue(table),
                  ReadLe16(frame, length, kStatsLocalFails),
                  ReadLe16(frame, length, kStatsLocalDrops), RateFormula::HomePlug10);
}

void HandleParamBlock(const uint8_t* frame, size_t length) {
  // A block cut short is no block: neither mirrored nor dumped.
  if (length < kParamBlockReplyOffset + kParamBlockSize) return;
  uint8_t source = frame[kOffsetData];
  const uint8_t* block = frame + kParamBlockReplyOffset;
  if (std::memcmp(block, block + 1, 6) == 0) {
    AppendMemoryDump(source == kParamFromRam ? kDumpRam : kDumpEeprom, block, kParamBlockSize);
    return;
  }
  bool paramsValid = SelectedAdapter().paramsValid != 0;
  if ((paramsValid && source == kParamFromEeprom) || (!paramsValid && source == kParamFromRam))
    std::memcpy(Engine().paramBlock, block, kParamBlockSize);
}

bool HandleStandardReply(const uint8_t* frame, size_t length) {
  if (length <= kOffsetType) return false;
  switch (frame[kOffsetType]) {
    case kEntryPollReply:
      AddOrRefreshRemoteDevice(frame + 6);
      return true;
    case kEntryParamBlock:
      if (length > kOffsetLength && frame[kOffsetLength] == kParamBlockReplyLength)
        HandleParamBlock(frame, length);
      return true;
    case kEntryKeyConfirm:
      return true;
    case kEntryNetworkStats:
      // Without its first data byte a reply cannot be told from a request: left alone.
      if (length > kOffsetData && frame[kOffsetData] != kStatsRequestMarker) {
        HandleNetworkStats(frame, length);
        RefreshWithPhase(Engine().scanPhase);
      }
      return true;
    default:
      return false;
  }
}

bool ProcessReplies() {
  uint8_t frame[kReceiveCapacity];
  size_t length = 0;
  bool result = false;
  while (ReadAnyFrame(frame, length)) {
    if (length <= kOffsetEthertype + 1 ||
        (frame[kOffsetEthertype] << 8 | frame[kOffsetEthertype + 1]) != kMgmtEthertype)
      return false;
    uint8_t type = length > kOffsetType ? frame[kOffsetType] : 0;
    if (type == kEntryVendor) {
      uint8_t subtype = length > kVendorSubtypeOffset ? frame[kVendorSubtypeOffset] : 0;
      if ((subtype & kVendorReplyBit) == 0) {
        result = false;  // a request, or a reply cut before its subtype
      } else if ((subtype & ~kVendorReplyBit) == kVendorVersion) {
        HandleVersionReply(frame, length);
        result = true;
      } else if ((subtype & ~kVendorReplyBit) == kVendorStats) {
        HandleVendorStats(frame, length);
        result = true;
      } else {
        result = false;  // extended statistics and anything else are not asked for
      }
    } else if (type == kEntryIdentify) {
      result = true;
    } else if (type == kEntryIdentifyReply) {
      result = false;
    } else {
      result = HandleStandardReply(frame, length);
    }
    Sleep(1);
  }
  return result;
}

}  // namespace qs
