// The reply dispatcher and its handlers. A frame is only ever read up to the length that was
// received: fields, entries and strings that did not arrive count as absent.
#include "engine/replies.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "adapter/adapter_link.h"
#include "engine/engine_hooks.h"
#include "engine/frames.h"
#include "engine/model/device_model.h"
#include "engine/receive_path.h"
#include "engine/scan_cycle.h"
#include "platform/clock.h"
#include "protocol/frame_io.h"

namespace qs {

namespace {

constexpr size_t kTextSize = 80;

// The minor number that names "Version 1.2" in the fixed form.
constexpr uint8_t kVersionMinor12 = 0x15;
// The vendor statistics' length byte counts three bytes besides the entries.
constexpr uint8_t kVendorStatsOverhead = 3;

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
  const FrameReader reader(frame, length);
  // Without its fixed part the reply says nothing: not who sent it, not which version.
  if (!reader.Holds(kVersionMinorField)) return;
  EngineState& engine = Engine();
  char version[sizeof engine.localVersionText];
  FormatVersionText(version, sizeof version, frame[kVersionFormField.offset],
                    frame[kVersionMajorField.offset], frame[kVersionMinorField.offset]);
  const size_t firstAvailable = reader.AvailableFrom(kVersionStrings);
  const size_t secondOffset =
      kVersionStrings + 1 + (firstAvailable > 0 ? frame[kVersionStrings] : 0);
  const size_t secondAvailable = reader.AvailableFrom(secondOffset);
  const uint8_t* second = secondAvailable > 0 ? frame + secondOffset : frame;

  const uint8_t* source = reader.Mac(kSourceField);
  if (frame[kVersionFlagsField.offset] & kVersionFromRemote) {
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
  const FrameReader reader(frame, length);
  const int lengthByte = reader.Byte(kEntryLengthField);
  if (lengthByte < 0) return;
  const size_t count = lengthByte < kVendorStatsOverhead
                           ? 0
                           : (lengthByte - kVendorStatsOverhead) / kVendorStatsEntrySize;
  for (size_t k = 0; k < count; ++k) {
    const size_t entry = kVendorStatsFirstEntry + k * kVendorStatsEntrySize;
    // The rest of the list did not arrive.
    if (!reader.Holds(BytesField{entry, kVendorStatsEntryUsed})) break;
    if (RemoteDevice* slot = FindRemoteDevice(reader.Mac(Within(entry, kVendorStatsEntryMac))))
      UpdateRateStats(slot->stats, reader.Be16(Within(entry, kVendorStatsEntryRate)), 0, 0,
                      RateFormula::HighSpeed);
  }
}

void HandleNetworkStats(const uint8_t* frame, size_t length) {
  const FrameReader reader(frame, length);
  EngineState& engine = Engine();
  DeviceTable& table = SelectedTable();
  if (engine.highSpeed) {
    HandleVendorStats(frame, length);
  } else {
    for (RemoteDevice& slot : table.devices) {
      if (slot.present == 0) continue;
      for (size_t k = 0; k < kStatsEntryCount; ++k) {
        const size_t entry = kStatsFirstEntry + k * kStatsEntrySize;
        if (!reader.Holds(BytesField{entry, kStatsEntrySize})) break;
        MacAddress mac = MacAt(reader.Mac(Within(entry, kStatsEntryMac)));
        mac[0] &= 0xFE;
        if (!MacEqual(mac.data(), slot.mac)) continue;
        UpdateRateStats(slot.stats, reader.Le16(Within(entry, kStatsEntryRate)),
                        reader.Le16(Within(entry, kStatsEntryFails)),
                        reader.Le16(Within(entry, kStatsEntryDrops)), RateFormula::HomePlug10);
        break;
      }
    }
  }
  UpdateRateStats(table.localStats, LocalRateValue(table), reader.Le16(kStatsLocalFailsField),
                  reader.Le16(kStatsLocalDropsField), RateFormula::HomePlug10);
}

void HandleParamBlock(const uint8_t* frame, size_t length) {
  const FrameReader reader(frame, length);
  // A block cut short is no block: neither mirrored nor dumped.
  const uint8_t* block = reader.Bytes(kParamBlockField);
  if (block == nullptr) return;
  const int source = reader.Byte(kFirstDataField);
  if (std::memcmp(block, block + 1, 6) == 0) {
    ReportMemoryDump(source == kParamFromRam ? kDumpRam : kDumpEeprom, block, kParamBlockSize);
    return;
  }
  bool paramsValid = SelectedAdapter().paramsValid != 0;
  if ((paramsValid && source == kParamFromEeprom) || (!paramsValid && source == kParamFromRam))
    std::memcpy(Engine().paramBlock, block, kParamBlockSize);
}

bool HandleStandardReply(const uint8_t* frame, size_t length) {
  const FrameReader reader(frame, length);
  switch (reader.Byte(kEntryTypeField)) {
    case kEntryPollReply:
      AddOrRefreshRemoteDevice(reader.Mac(kSourceField));
      return true;
    case kEntryParamBlock:
      if (reader.ByteIs(kEntryLengthField, kParamBlockReplyLength)) HandleParamBlock(frame, length);
      return true;
    case kEntryKeyConfirm:
      return true;
    case kEntryNetworkStats: {
      // Without its first data byte a reply cannot be told from a request: left alone.
      const int data = reader.Byte(kFirstDataField);
      if (data >= 0 && data != kStatsRequestMarker) {
        HandleNetworkStats(frame, length);
        Refresh(Engine().scanPhase);
      }
      return true;
    }
    default:
      return false;
  }
}

bool ProcessReplies() {
  uint8_t frame[kReceiveCapacity];
  size_t length = 0;
  bool result = false;
  while (ReadAnyFrame(frame, length)) {
    const FrameReader reader(frame, length);
    if (!reader.IsManagement()) return false;
    const int type = reader.Byte(kEntryTypeField, 0);
    if (type == kEntryVendor) {
      const int subtype = reader.Byte(kVendorSubtypeField, 0);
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
