#include "adapter/adapter_link.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/model/records.h"

namespace qs {

namespace {

struct OpenAdapter {
  ReceiveRecord slots[kReceiveSlotCount];
};

struct LinkState {
  std::unique_ptr<AdapterBackend> backend;
  OpenAdapter open[kMaxAdapters];
  std::string receiveErrors[kMaxAdapters];
};

LinkState& Link() {
  static LinkState state;
  return state;
}

bool ValidPosition(int position) {
  return position >= 0 && position < Engine().adapterCount && Link().backend != nullptr;
}

// Moves frames waiting in the backend into the posted slots of one adapter, lowest slot first.
void FillPostedSlots(int position) {
  OpenAdapter& adapter = Link().open[position];
  int handle = Engine().adapters[position].handle;
  for (ReceiveRecord& record : adapter.slots) {
    if (record.status != kSlotPending) continue;
    size_t length = 0;
    if (!Link().backend->Receive(handle, record.frame, sizeof record.frame, length)) {
      std::string error = Link().backend->ReceiveError(handle);
      if (!error.empty()) Link().receiveErrors[position] = std::move(error);
      return;
    }
    record.length = static_cast<uint32_t>(length);
    record.status = kSlotFilled;
  }
}

}  // namespace

void SetAdapterBackend(std::unique_ptr<AdapterBackend> backend) {
  if (Link().backend != nullptr) CloseAllAdapters();
  Link().backend = std::move(backend);
}

AdapterBackend* CurrentAdapterBackend() {
  return Link().backend.get();
}

bool OpenAllAdapters() {
  EngineState& engine = Engine();
  AdapterBackend* backend = Link().backend.get();
  // Opening twice without a close would leave the earlier handles open behind the new ones.
  if (engine.adapterCount > 0) CloseAllAdapters();
  std::vector<std::string> names;
  if (backend == nullptr || !backend->Enumerate(names)) return false;
  for (const std::string& name : names) {
    if (engine.adapterCount == kMaxAdapters) break;
    if (name.empty()) continue;
    int handle = backend->Open(name);
    if (handle < 0) continue;
    Link().receiveErrors[engine.adapterCount].clear();
    LocalAdapter& adapter = engine.adapters[engine.adapterCount++];
    adapter.handle = handle;
    std::memset(adapter.name, 0, sizeof adapter.name);
    std::memcpy(adapter.name, name.data(), std::min(name.size(), sizeof adapter.name - 1));
  }
  for (int i = 0; i < engine.adapterCount; ++i) {
    LocalAdapter& adapter = engine.adapters[i];
    if (!backend->QueryMac(adapter.handle, adapter.mac)) std::memset(adapter.mac, 0, 6);
    backend->InstallFilter(adapter.handle, kManagementFrameFilter, 4);
    backend->SetPromiscuous(adapter.handle, true);
    for (int s = 0; s < kReceiveSlotCount; ++s) {
      ReceiveRecord& record = Link().open[i].slots[s];
      record = ReceiveRecord{};
      record.capacity = kReceiveCapacity;
      record.status = kSlotPending;
    }
  }
  return true;
}

bool CloseAllAdapters() {
  EngineState& engine = Engine();
  AdapterBackend* backend = Link().backend.get();
  for (int i = 0; i < engine.adapterCount && backend != nullptr; ++i) {
    backend->SetPromiscuous(engine.adapters[i].handle, false);
    backend->Close(engine.adapters[i].handle);
    engine.adapters[i].handle = -1;
    for (ReceiveRecord& record : Link().open[i].slots) record.status = kSlotTaken;
  }
  engine.adapterCount = 0;
  return true;
}

bool SendFrame(int position, const uint8_t* frame, size_t length) {
  if (length > kMaxFrameLength || !ValidPosition(position)) return false;
  uint8_t buffer[kMaxFrameLength] = {};
  if (length > 0) std::memcpy(buffer, frame, length);
  size_t padded = std::max(length, kMinFrameLength);
  LocalAdapter& adapter = Engine().adapters[position];
  // Counted before the send, whatever its outcome.
  adapter.writeBytes += static_cast<uint32_t>(padded);
  adapter.writeCount += 1;
  // The backends complete or fail a send at once: a failed send is counted but reported.
  return Link().backend->Send(adapter.handle, buffer, padded);
}

ReceiveRecord* TakeReceivedFrame(int position) {
  if (!ValidPosition(position)) return nullptr;
  FillPostedSlots(position);
  for (int s = 0; s < kReceiveSlotCount; ++s) {
    ReceiveRecord& record = Link().open[position].slots[s];
    if (record.status != kSlotFilled) continue;
    LocalAdapter& adapter = Engine().adapters[position];
    adapter.readCount += 1;
    adapter.readBytes += record.length;
    record.slot = static_cast<uint32_t>(s);
    record.status = kSlotTaken;
    record.adapter = static_cast<uint32_t>(position);
    return &record;
  }
  return nullptr;
}

void RepostReceive(ReceiveRecord* record) {
  if (record == nullptr || !ValidPosition(static_cast<int>(record->adapter))) return;
  if (record->status == kSlotTaken) record->status = kSlotPending;
}

std::string AdapterReceiveError(int position) {
  if (position < 0 || position >= kMaxAdapters) return {};
  return Link().receiveErrors[position];
}

Traffic AdapterTraffic(int position) {
  if (position < 0 || position >= kMaxAdapters) return Traffic{};
  const LocalAdapter& adapter = Engine().adapters[position];
  return Traffic{adapter.readCount, adapter.readBytes, adapter.writeCount, adapter.writeBytes};
}

bool DeliverToSlot(int position, int slot, const uint8_t* frame, size_t length) {
  if (!ValidPosition(position) || slot < 0 || slot >= kReceiveSlotCount) return false;
  ReceiveRecord& record = Link().open[position].slots[slot];
  if (record.status != kSlotPending) return false;
  length = std::min(length, sizeof record.frame);
  std::memcpy(record.frame, frame, length);
  record.length = static_cast<uint32_t>(length);
  record.status = kSlotFilled;
  return true;
}

}  // namespace qs
