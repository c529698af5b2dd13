// How often the program may open and close interfaces through quillstream-link: a burst of
// kOpenBurst, then one more every kOpenRefillMs. Every real open and close of a capture switches
// promiscuous mode and writes a kernel log line, so a member of the group must not be able to do
// it in a tight loop. The engine's close and reopen of up to 8 adapters per scan cycle stays far
// inside it.
#pragma once

#include <cstdint>

namespace qs {

constexpr uint32_t kOpenBurst = 64;
constexpr uint32_t kOpenRefillMs = 50;

class OpenBudget {
 public:
  // Takes one open or close at `nowMs` (a monotonic millisecond count); false when none is left.
  bool Take(uint64_t nowMs);

 private:
  uint32_t left_ = kOpenBurst;
  uint64_t refilledAt_ = 0;
  bool started_ = false;
};

}  // namespace qs
