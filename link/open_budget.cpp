/*
 * A token bucket refilled lazily, from the time passed since the last refill, at each take.
 */
#include "link/open_budget.h"

namespace qs {

bool OpenBudget::Take(uint64_t nowMs) {
  if (!started_) {
    started_ = true;
    refilledAt_ = nowMs;
  }
  if (nowMs > refilledAt_) {
    const uint64_t earned = (nowMs - refilledAt_) / kOpenRefillMs;
    if (left_ + earned >= kOpenBurst) {
      left_ = kOpenBurst;
      refilledAt_ = nowMs;
    } else {
      left_ += static_cast<uint32_t>(earned);
      // Only whole periods are used up: 120 ms earn 2 and advance refilledAt_ by 100, so the
      // remaining 20 ms still count.
      refilledAt_ += earned * kOpenRefillMs;
    }
  }
  if (left_ == 0) return false;
  --left_;
  return true;
}

}  // namespace qs
