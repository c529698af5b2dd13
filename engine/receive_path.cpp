#include "engine/receive_path.h"

#include <cstring>

#include "engine/av_replies.h"
#include "engine/frames.h"
#include "engine/model/device_model.h"
#include "platform/clock.h"
#include "protocol/av_frame_layout.h"
#include "protocol/frame_io.h"

namespace qs {

namespace {

constexpr uint32_t kPollReplyWaitMs = 200;
constexpr uint32_t kKeyConfirmWaitMs = 3700;
constexpr uint32_t kNoFrameSleepMs = 10;

uint32_t ElapsedSince(uint32_t start) {
  return TickCount() - start;
}

// A management frame whose sender is no station address (all zero, or with the group bit set) is
// forged or broken: read as a reply it would make a device of that address, a poll target or the
// local device. It is handed back unread, like a frame that never arrived.
bool FromStation(const FrameReader& frame) {
  const uint8_t* source = frame.Mac(kSourceField);
  return source != nullptr && IsStationMac(source);
}

bool IsAvFrame(const ReceiveRecord& record) {
  return FrameReader(record.frame, record.length).Be16(kEthertypeField) == kAvEthertype;
}

// The next received frame on the adapter that is neither an AV frame (handed to the AV side) nor
// a forged management frame, or nullptr. At most one receive ring of such frames is passed over
// per call, so a flood of them cannot hold the thread.
ReceiveRecord* TakeStationFrame(int adapter) {
  for (int skipped = 0; skipped < kReceiveSlotCount; ++skipped) {
    ReceiveRecord* record = TakeReceivedFrame(adapter);
    if (record == nullptr) return nullptr;
    if (IsAvFrame(*record)) {
      HandleAvFrame(adapter, record->frame, record->length);
    } else {
      const FrameReader frame(record->frame, record->length);
      if (!frame.IsManagement() || FromStation(frame)) return record;
    }
    RepostReceive(record);
  }
  return nullptr;
}

}  // namespace

ReceiveRecord* TakeAndScreen(int adapter) {
  ReceiveRecord* record = TakeStationFrame(adapter);
  if (record == nullptr) return nullptr;
  // A field the frame is too short to hold is absent.
  const FrameReader frame(record->frame, record->length);
  if (!frame.IsManagement()) return record;

  EngineState& engine = Engine();
  LocalAdapter& local = engine.adapters[adapter];
  const uint8_t* destination = frame.Mac(kDestinationField);
  const uint8_t* source = frame.Mac(kSourceField);
  const int data = frame.Byte(kFirstDataField);

  bool fromLocal = false;
  if (MacEqual(destination, source) && !MacEqual(destination, kBroadcastMac)) {
    engine.localReplySeen = 1;
    fromLocal = true;
  }
  if (engine.localReplySeen != 0) fromLocal = true;
  const bool statsReply = frame.ByteIs(kEntryTypeField, kEntryNetworkStats);
  if ((statsReply || frame.ByteIs(kEntryTypeField, kEntryLocalOnly)) && data >= 0 &&
      (data & kStatsRequestMarker) == 0)
    fromLocal = true;

  if (fromLocal) {
    std::memcpy(local.localMac, source, 6);
    local.localPresent = 1;
    if (statsReply) {
      // A statistics reply without its data byte names no kind: treated as an invalid one.
      local.localKind = data >= 0 ? (data & 0x7F) : 0;
      if (local.localKind >= 1 && local.localKind <= 3) {
        // The nested read's own waits clear the flag; this frame's answer must outlive them.
        const int32_t seen = engine.localReplySeen;
        ReadLocalParameters(adapter);
        engine.localReplySeen = seen;
      } else {
        local.localPresent = 0;
      }
    }
  }

  if (frame.ByteIs(kEntryTypeField, kEntryParamBlock) &&
      frame.ByteIs(kEntryLengthField, kParamBlockReplyLength) && data == kParamFromEeprom)
    local.paramsValid = 1;
  return record;
}

bool WaitLocalReply(int adapter, uint32_t timeoutMs) {
  EngineState& engine = Engine();
  const uint32_t start = TickCount();
  bool seen = false;
  do {
    engine.localReplySeen = 0;
    ReceiveRecord* record = TakeAndScreen(adapter);
    if (engine.localReplySeen != 0) {
      engine.localReplySeen = 0;
      seen = true;
    }
    if (record != nullptr) RepostReceive(record);
    Sleep(1);
  } while (!seen && ElapsedSince(start) < timeoutMs);
  return seen;
}

void ReadLocalParameters(int adapter) {
  if (adapter < 0 || adapter >= kMaxAdapters) return;
  LocalAdapter& local = Engine().adapters[adapter];
  const MacAddress hostMac = MacAt(local.mac);
  local.detectMisses = 0;
  for (uint32_t attempt = 0; attempt < 3; ++attempt) {
    SendParamRead(adapter, hostMac.data(), kBroadcastMac, kParamSelectorEeprom);
    if (WaitLocalReply(adapter, 50 + 4 * attempt)) break;
  }
  local.detectMisses = 1;
}

bool ReadAnyFrame(uint8_t* buffer, size_t& length) {
  EngineState& engine = Engine();
  ReceiveRecord* record = nullptr;
  for (int i = 0; i < engine.adapterCount && record == nullptr; ++i) {
    record = TakeAndScreen(i);
    engine.localReplySeen = 0;
  }
  if (record == nullptr) return false;
  length = 0;
  size_t received = record->length < kReceiveCapacity ? record->length : kReceiveCapacity;
  if (FrameReader(record->frame, received).IsManagement()) {
    std::memcpy(buffer, record->frame, received);
    length = received;
  }
  RepostReceive(record);
  return true;
}

void Delay(uint32_t ms) {
  const uint32_t start = TickCount();
  while (ElapsedSince(start) < ms) Sleep(1);
}

bool WaitPollReply(uint8_t* mac, bool anyDevice) {
  uint8_t frame[kReceiveCapacity];
  size_t length = 0;
  const uint32_t start = TickCount();
  while (ElapsedSince(start) < kPollReplyWaitMs) {
    if (!ReadAnyFrame(frame, length)) {
      Sleep(kNoFrameSleepMs);
      continue;
    }
    const FrameReader reply(frame, length);
    if (!reply.ByteIs(kEntryTypeField, kEntryPollReply)) continue;
    const uint8_t* sender = reply.Mac(kSourceField);
    if (!anyDevice) {
      if (MacEqual(sender, mac)) return true;
    } else if (!MacEqual(sender, SelectedLocalMac())) {
      std::memcpy(mac, sender, 6);
      return true;
    }
  }
  return false;
}

void ProbeDevice(uint8_t* mac, int& result, bool anyDevice) {
  const MacAddress destination = MacAt(Engine().highSpeed != 0 ? kBroadcastMac : mac);
  SendPoll(Engine().selectedAdapter, SelectedHostMac(), destination.data());
  if (WaitPollReply(mac, anyDevice)) result = 1;
}

bool WaitKeyConfirm(uint8_t* mac, int& result) {
  uint8_t frame[kReceiveCapacity];
  size_t length = 0;
  const bool fromAnyone = MacEqual(mac, kBroadcastMac);
  const uint32_t start = TickCount();
  result = 0;
  while (ElapsedSince(start) < kKeyConfirmWaitMs) {
    // Sleeping while nothing is waiting lets time pass without spinning the one thread.
    if (!ReadAnyFrame(frame, length)) {
      Sleep(1);
      continue;
    }
    const FrameReader reply(frame, length);
    if (reply.ByteIs(kEntryTypeField, kEntryKeyConfirm)) {
      const uint8_t* sender = reply.Mac(kSourceField);
      const bool counts =
          fromAnyone ? !MacEqual(sender, SelectedLocalMac()) : MacEqual(sender, mac);
      if (counts) {
        std::memcpy(mac, sender, 6);
        result = 2;
        return true;
      }
    }
    Sleep(1);
  }
  return false;
}

}  // namespace qs
