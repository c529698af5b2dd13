/*
 * Keeps one process-wide set of adapter positions and moves frames between the engine and the
 * installed backend. The table has to be bound first, then a backend set, then OpenAllAdapters
 * called, because the table is reached through a pointer that starts out null. Frames are pulled:
 * TakeReceivedFrame drains the backend into pending slots and hands one out as taken, and
 * RepostReceive makes that slot pending again. The shared state has no lock, so calls must not
 * overlap.
 */
#include "adapter/adapter_link.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/clock.h"

namespace qs {

namespace {

struct OpenAdapter {
  ReceiveRecord slots[kReceiveSlotCount];
};

// The backend is owned, the table only borrowed. Slots and error texts use the same position as
// the table's records.
struct LinkState {
  std::unique_ptr<AdapterBackend> backend;
  HostAdapterTable* table = nullptr;
  OpenAdapter open[kMaxOpenAdapters];
  std::string receiveErrors[kMaxOpenAdapters];
};

LinkState& Link() {
  static LinkState state;
  return state;
}

HostAdapterTable& Table() {
  return *Link().table;
}

bool ValidPosition(int position) {
  // The count is 0 after a close, so positions kept from before it are turned away too.
  return position >= 0 && position < Table().Count() && Link().backend != nullptr;
}

// Moves frames waiting in the backend into the posted slots of one adapter, lowest slot first.
void FillPostedSlots(int position) {
  OpenAdapter& adapter = Link().open[position];
  int handle = Table().At(position).handle;
  for (ReceiveRecord& record : adapter.slots) {
    // Filled and taken slots are passed over, so a frame the caller still holds is not
    // overwritten.
    if (record.status != kSlotPending) continue;
    size_t length = 0;
    if (!Link().backend->Receive(handle, record.frame, sizeof record.frame, length)) {
      std::string error = Link().backend->ReceiveError(handle);
      // An empty text leaves an earlier error on record.
      if (!error.empty()) Link().receiveErrors[position] = std::move(error);
      return;
    }
    record.length = static_cast<uint32_t>(length);
    record.status = kSlotFilled;
  }
}

}  // namespace

void BindHostAdapterTable(HostAdapterTable* table) {
  Link().table = table;
}

void SetAdapterBackend(std::unique_ptr<AdapterBackend> backend) {
  // The open handles belong to the old backend, so they are closed before the assignment destroys
  // it.
  if (Link().backend != nullptr) CloseAllAdapters();
  Link().backend = std::move(backend);
  SetBeforeSleep(Link().backend != nullptr ? FlushSends : nullptr);
}

void FlushSends() {
  if (Link().backend != nullptr) Link().backend->Flush();
}

AdapterBackend* CurrentAdapterBackend() {
  return Link().backend.get();
}

bool OpenAllAdapters() {
  HostAdapterTable& table = Table();
  AdapterBackend* backend = Link().backend.get();
  // Opening twice without a close would leave the earlier handles open behind the new ones.
  if (table.Count() > 0) CloseAllAdapters();
  std::vector<std::string> names;
  if (backend == nullptr || !backend->Enumerate(names)) return false;
  for (const std::string& name : names) {
    if (table.Count() == kMaxOpenAdapters) break;
    if (name.empty()) continue;
    int handle = backend->Open(name);
    // A failed open uses up no position: if the second of three names fails, the first and third
    // become positions 0 and 1.
    if (handle < 0) continue;
    Link().receiveErrors[table.Count()].clear();
    HostAdapter& adapter = table.At(table.Count()++);
    adapter.handle = handle;
    std::memset(adapter.name, 0, sizeof adapter.name);
    // At most 100 bytes are copied, so the zeroed last byte ends a longer name.
    std::memcpy(adapter.name, name.data(), std::min(name.size(), sizeof adapter.name - 1));
  }
  for (int i = 0; i < table.Count(); ++i) {
    HostAdapter& adapter = table.At(i);
    if (!backend->QueryMac(adapter.handle, adapter.mac)) std::memset(adapter.mac, 0, 6);
    backend->InstallFilter(adapter.handle, kHomePlugFrameFilter, 5);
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
  HostAdapterTable& table = Table();
  AdapterBackend* backend = Link().backend.get();
  for (int i = 0; i < table.Count() && backend != nullptr; ++i) {
    HostAdapter& adapter = table.At(i);
    backend->SetPromiscuous(adapter.handle, false);
    backend->Close(adapter.handle);
    adapter.handle = -1;
    // A frame still waiting in a slot is dropped here and stays uncounted, since traffic is
    // counted on taking.
    for (ReceiveRecord& record : Link().open[i].slots) record.status = kSlotTaken;
  }
  table.Count() = 0;
  return true;
}

void ReleaseAllAdapters() {
  CloseAllAdapters();
  if (Link().backend != nullptr) Link().backend->ReleaseIdle();
}

bool SendFrame(int position, const uint8_t* frame, size_t length) {
  if (length > kMaxFrameLength || !ValidPosition(position)) return false;
  uint8_t buffer[kMaxFrameLength] = {};
  if (length > 0) std::memcpy(buffer, frame, length);
  // A 42-byte frame goes out as 60 bytes, the last 18 of them zero from the cleared buffer.
  size_t padded = std::max(length, kMinFrameLength);
  HostAdapter& adapter = Table().At(position);
  // Counted before the send, whatever its outcome.
  adapter.writeBytes += static_cast<uint32_t>(padded);
  adapter.writeCount += 1;
  // The backends complete or fail a send at once: a failed send is counted but reported.
  return Link().backend->Send(adapter.handle, buffer, padded);
}

// The record stays the link's and keeps its frame until it is reposted. The slot number, not the
// time of arrival, decides which filled slot goes first.
ReceiveRecord* TakeReceivedFrame(int position) {
  if (!ValidPosition(position)) return nullptr;
  FillPostedSlots(position);
  for (int s = 0; s < kReceiveSlotCount; ++s) {
    ReceiveRecord& record = Link().open[position].slots[s];
    if (record.status != kSlotFilled) continue;
    HostAdapter& adapter = Table().At(position);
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
  // Only a taken slot changes, so a second repost does nothing and a filled slot keeps its frame.
  if (record->status == kSlotTaken) record->status = kSlotPending;
}

std::string AdapterReceiveError(int position) {
  // Checked against the 8 positions, not the open count, so the error can still be read after a
  // close.
  if (position < 0 || position >= kMaxOpenAdapters) return {};
  return Link().receiveErrors[position];
}

Traffic AdapterTraffic(int position) {
  if (position < 0 || position >= kMaxOpenAdapters) return Traffic{};
  const HostAdapter& adapter = Table().At(position);
  return Traffic{adapter.readCount, adapter.readBytes, adapter.writeCount, adapter.writeBytes};
}

ReceiveRecord* ReceiveSlot(int position, int slot) {
  if (!ValidPosition(position) || slot < 0 || slot >= kReceiveSlotCount) return nullptr;
  return &Link().open[position].slots[slot];
}

}  // namespace qs
