// Puts a frame straight into a posted receive slot of an open adapter, as if it had arrived there.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qs {

// False when the slot is not posted (or there is no such adapter or slot).
bool DeliverToSlot(int position, int slot, const uint8_t* frame, size_t length);

}  // namespace qs
