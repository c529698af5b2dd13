// A scan timer the benchmark ticks itself: it keeps the interval and the callback the engine
// started it with.
#pragma once

#include <cstdint>
#include <utility>

#include "platform/timer.h"

namespace qs::bench {

class BenchTimer : public TimerService {
 public:
  int StartTimer(uint32_t intervalMs, TimerCallback callback) override {
    interval = intervalMs;
    tick = std::move(callback);
    return 1;
  }
  void StopTimer(int) override { tick = nullptr; }
  uint32_t interval = 0;
  TimerCallback tick;
};

}  // namespace qs::bench
