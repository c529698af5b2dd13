// The adapter layer the engine talks to: every host adapter opened (at most 8, in enumeration
// order), 32 receive slots per adapter handed out lowest slot first, sends padded to 60 bytes and
// refused above 1514, and traffic counters per adapter position that survive reopening.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "adapter/adapter_backend.h"
#include "adapter/host_adapter.h"

namespace qs {

constexpr int kReceiveSlotCount = 32;
constexpr size_t kMinFrameLength = 60;
constexpr size_t kMaxFrameLength = 1514;
constexpr size_t kReceiveCapacity = 1500;

// Status words of a receive slot.
constexpr uint32_t kSlotFilled = 0;     // holds a frame, ready to be taken
constexpr uint32_t kSlotTaken = 259;    // handed out, waiting to be reposted
constexpr uint32_t kSlotPending = 997;  // posted, waiting for a frame

// One posted receive, 1572 bytes in the layout of the receive record of the adapter library.
struct ReceiveRecord {
  uint32_t adapter;  // adapter position, written when the frame is taken
  uint32_t slot;     // 0 to 31, written when the frame is taken
  uint8_t reserved1[16];
  uint32_t status;
  uint8_t reserved2[16];
  uint32_t length;  // bytes of `frame` that were received
  uint8_t reserved3[4];
  uint32_t capacity;    // 1500: the payload behind the 14-byte Ethernet header
  uint8_t frame[1516];  // a whole received frame, destination MAC first
};
static_assert(sizeof(ReceiveRecord) == 1572);
static_assert(offsetof(ReceiveRecord, slot) == 4);
static_assert(offsetof(ReceiveRecord, status) == 24);
static_assert(offsetof(ReceiveRecord, length) == 44);
static_assert(offsetof(ReceiveRecord, capacity) == 52);
static_assert(offsetof(ReceiveRecord, frame) == 56);

// Lends the link the records it fills in for every open adapter (the engine's state does this
// once, before any adapter is opened).
void BindHostAdapterTable(HostAdapterTable* table);

// Installs the backend the adapters are opened through (closing any open adapters first).
void SetAdapterBackend(std::unique_ptr<AdapterBackend> backend);
AdapterBackend* CurrentAdapterBackend();

// Enumerates and opens every adapter, reads its MAC, installs the filter, switches it to
// promiscuous reception and posts its 32 receives. Sets adapterCount. False when enumeration fails.
bool OpenAllAdapters();
// Closes every open adapter; the table's count becomes 0. Always true.
bool CloseAllAdapters();
// Closes every open adapter and lets the backend close what it keeps for a reopen: for when the
// engine stops, so no interface stays promiscuous.
void ReleaseAllAdapters();
// Sends one whole Ethernet frame on adapter `position`, padded to 60 bytes. False when refused
// (longer than 1514 bytes, no such adapter) or when the backend could not send it; every send that
// is not refused is counted.
bool SendFrame(int position, const uint8_t* frame, size_t length);
// Hands the frames the backend gathered to send over now. The engine calls it at the end of each
// tick; before each sleep it runs by itself (SetBeforeSleep), as long as a backend is installed.
void FlushSends();
// The lowest-numbered slot of adapter `position` holding a frame, or nullptr.
ReceiveRecord* TakeReceivedFrame(int position);
// Posts a taken slot's receive again.
void RepostReceive(ReceiveRecord* record);
// The last receive failure of adapter `position` since the adapters were opened (the interface
// went away, the permission was lost), empty when none. A failed receive delivers no frame.
std::string AdapterReceiveError(int position);

struct Traffic {
  uint32_t readCount;
  uint32_t readBytes;
  uint32_t writeCount;
  uint32_t writeBytes;
};
Traffic AdapterTraffic(int position);

// The receive record of slot `slot` of open adapter `position`, or nullptr.
ReceiveRecord* ReceiveSlot(int position, int slot);

}  // namespace qs
