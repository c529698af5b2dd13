/*
 * Copies a frame into a pending receive slot, cut to the slot's buffer size, and sets the status
 * last, once bytes and length are in place.
 */
#include "tests/support/deliver_to_slot.h"

#include <algorithm>
#include <cstring>

#include "adapter/adapter_link.h"

namespace qs {

bool DeliverToSlot(int position, int slot, const uint8_t* frame, size_t length) {
  ReceiveRecord* record = ReceiveSlot(position, slot);
  if (record == nullptr || record->status != kSlotPending) return false;
  length = std::min(length, sizeof record->frame);
  std::memcpy(record->frame, frame, length);
  record->length = static_cast<uint32_t>(length);
  record->status = kSlotFilled;
  return true;
}

}  // namespace qs
