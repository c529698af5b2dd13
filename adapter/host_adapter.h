// The part of a host adapter's record that the adapter layer fills in: backend handle, MAC, name
// and traffic. The records themselves are the engine's; it lends them to the link through
// HostAdapterTable, so the link never reaches into engine state.
#pragma once

#include <cstdint>

namespace qs {

constexpr int kMaxOpenAdapters = 8;

struct HostAdapter {
  int32_t handle;  // backend handle, -1 when invalid
  uint8_t mac[6];  // host adapter address
  char name[101];
  // Traffic of this adapter position: zero at start, only ever grows.
  uint32_t readCount;
  uint32_t readBytes;
  uint32_t writeCount;
  uint32_t writeBytes;
};

// The records of the open adapters, in enumeration order, and their number.
class HostAdapterTable {
 public:
  virtual ~HostAdapterTable() = default;
  virtual int32_t& Count() = 0;
  virtual HostAdapter& At(int position) = 0;
};

}  // namespace qs
