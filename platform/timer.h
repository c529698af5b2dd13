// Periodic timers. The engine's scan cycle runs from one; the GUI backs them with its event loop,
// programs and tests with a TickLoop on the current clock (virtual in tests).
#pragma once

#include <cstdint>
#include <functional>
#include <map>

namespace qs {

using TimerCallback = std::function<void()>;

class TimerService {
 public:
  virtual ~TimerService() = default;
  // Starts a periodic timer; returns its identifier (never 0), or 0 when it cannot be created.
  virtual int StartTimer(uint32_t intervalMs, TimerCallback callback) = 0;
  virtual void StopTimer(int id) = 0;
};

// Installs the timer service; nullptr goes back to the process's default TickLoop.
void SetTimerService(TimerService* service);
TimerService& Timers();

// Runs timers on the current clock (platform/clock.h), one thread, in due order. A timer that fell
// behind fires once and then keeps its period from that moment, like a coalesced system timer.
class TickLoop : public TimerService {
 public:
  int StartTimer(uint32_t intervalMs, TimerCallback callback) override;
  void StopTimer(int id) override;

  // Sleeps until the next timer is due and fires it. Returns false when no timer runs.
  bool RunOnce();
  // Fires timers until `done` returns true (checked after every tick) or no timer runs.
  void RunUntil(const std::function<bool()>& done);
  int ActiveTimers() const { return static_cast<int>(timers_.size()); }
  void StopAll() { timers_.clear(); }

 private:
  struct Entry {
    uint32_t interval;
    uint64_t due;
    TimerCallback callback;
  };
  std::map<int, Entry> timers_;
  int nextId_ = 1;
};

TickLoop& DefaultTickLoop();

}  // namespace qs
