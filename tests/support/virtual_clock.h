// A clock for tests and benchmarks: time passes only when someone sleeps or advances it.
#pragma once

#include <cstdint>

#include "platform/clock.h"

namespace qs {

class VirtualClock : public Clock {
 public:
  explicit VirtualClock(uint64_t startMs = 1000) : now_(startMs) {}
  uint64_t NowMs() override { return now_; }
  void SleepMs(uint32_t ms) override { now_ += ms; }
  void Advance(uint64_t ms) { now_ += ms; }

 private:
  uint64_t now_;
};

}  // namespace qs
