// Millisecond time for the engine. All waits read time through TickCount and wait through Sleep,
// so tests can plug in a virtual clock in which a detection that waits 450 ms takes microseconds.
#pragma once

#include <cstdint>

namespace qs {

class Clock {
 public:
  virtual ~Clock() = default;
  virtual uint64_t NowMs() = 0;
  virtual void SleepMs(uint32_t ms) = 0;
};

// The host's monotonic clock; real sleeps.
class MonotonicClock : public Clock {
 public:
  uint64_t NowMs() override;
  void SleepMs(uint32_t ms) override;
};

// Installs the clock the engine uses; nullptr goes back to the monotonic clock.
void SetClock(Clock* clock);
Clock& CurrentClock();

// The millisecond tick count (wraps like a 32-bit tick counter) and a sleep.
uint32_t TickCount();
void Sleep(uint32_t ms);

// Installs what runs before each sleep of the engine's thread (Sleep, and the tick loop's wait for
// its next timer): the adapter layer hands over there the frames it gathered to send, so they
// never wait out a sleep. nullptr for nothing.
void SetBeforeSleep(void (*hook)());
// Runs the installed hook, if any.
void BeforeSleep();

}  // namespace qs
