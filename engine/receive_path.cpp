#include "engine/receive_path.h"

#include <cstring>

#include "engine/frames.h"
#include "engine/model/device_model.h"
#include "platform/clock.h"

namespace qs {

namespace {

constexpr uint32_t kPollReplyWaitMs = 200;
constexpr uint32_t kKeyConfirmWaitMs = 3700;
constexpr uint32_t kNoFrameSleepMs = 10;

// Fields of a received frame; a field the frame is too short to hold is absent.
bool IsManagementFrame(const uint8_t* frame, size_t length) {
  return length > kOffsetEthertype + 1 && frame[kOffsetEthertype] == (kMgmtEthertype >> 8) &&
         frame[kOffsetEthertype + 1] == (kMgmtEthertype & 0xFF);
}
bool HasType(const uint8_t* frame, size_t length, uint8_t type) {
  return length > kOffsetType && frame[kOffsetType] == type;
}
bool HasLength(const uint8_t* frame, size_t length, uint8_t entryLength) {
  return length > kOffsetLength && frame[kOffsetLength] == entryLength;
}
// The first data byte, or -1 when the frame ends before it.
int FirstDataByte(const uint8_t* frame, size_t length) {
  return length > kOffsetData ? frame[kOffsetData] : -1;
}

uint32_t ElapsedSince(uint32_t start) {
  return TickCount() - start;
}

}  // namespace

ReceiveRecord* TakeAndScreen(int adapter) {
  ReceiveRecord* record = TakeReceivedFrame(adapter);
  if (record == nullptr) return nullptr;
  const uint8_t* frame = record->frame;
  const size_t length = record->length;
  if (!IsManagementFrame(frame, length)) return record;

  EngineState& engine = Engine();
  LocalAdapter& local = engine.adapters[adapter];
  const uint8_t* destination = frame;
  const uint8_t* source = frame + 6;
  const int data = FirstDataByte(frame, length);

  bool fromLocal = false;
  if (MacEqual(destination, source) && !MacEqual(destination, kBroadcastMac)) {
    engine.localReplySeen = 1;
    fromLocal = true;
  }
  if (engine.localReplySeen != 0) fromLocal = true;
  const bool statsReply = HasType(frame, length, kEntryNetworkStats);
  if ((statsReply || HasType(frame, length, kEntryLocalOnly)) && data >= 0 && (data & 0x80) == 0)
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

  if (HasType(frame, length, kEntryParamBlock) &&
      HasLength(frame, length, kParamBlockReplyLength) && data == 1)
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
  uint8_t hostMac[6];
  std::memcpy(hostMac, local.mac, 6);
  local.detectMisses = 0;
  for (uint32_t attempt = 0; attempt < 3; ++attempt) {
    SendParamRead(adapter, hostMac, kBroadcastMac, kParamSelectorEeprom);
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
  if (IsManagementFrame(record->frame, received)) {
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
    if (!HasType(frame, length, kEntryPollReply)) continue;
    const uint8_t* sender = frame + 6;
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
  uint8_t destination[6];
  std::memcpy(destination, Engine().highSpeed != 0 ? kBroadcastMac : mac, 6);
  SendPoll(Engine().selectedAdapter, SelectedHostMac(), destination);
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
    if (HasType(frame, length, kEntryKeyConfirm)) {
      const uint8_t* sender = frame + 6;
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
