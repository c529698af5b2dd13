/*
 * Keeps periodic timers in a map by identifier and fires the one due earliest on each RunOnce,
 * sleeping on the current clock until then. The installed service is a plain pointer in
 * Platform(), so it must outlive its use.
 */
#include "platform/timer.h"

#include <algorithm>

#include "platform/clock.h"
#include "platform/platform_services.h"

namespace qs {

void SetTimerService(TimerService* service) {
  Platform().timers = service != nullptr ? service : &Platform().defaultLoop;
}
TimerService& Timers() {
  return *Platform().timers;
}
TickLoop& DefaultTickLoop() {
  return Platform().defaultLoop;
}

int TickLoop::StartTimer(uint32_t intervalMs, TimerCallback callback) {
  // An interval of 0 becomes 1 ms, so that each firing moves the due time forward.
  uint32_t interval = std::max<uint32_t>(intervalMs, 1);
  int id = nextId_++;
  timers_[id] = Entry{interval, CurrentClock().NowMs() + interval, std::move(callback)};
  return id;
}

void TickLoop::StopTimer(int id) {
  timers_.erase(id);
}

bool TickLoop::RunOnce() {
  if (timers_.empty()) return false;
  auto next = std::min_element(timers_.begin(), timers_.end(), [](const auto& a, const auto& b) {
    return a.second.due < b.second.due;
  });
  Clock& clock = CurrentClock();
  uint64_t now = clock.NowMs();
  if (next->second.due > now) {
    BeforeSleep();
    clock.SleepMs(static_cast<uint32_t>(next->second.due - now));
  }
  int id = next->first;
  // The callback may stop this timer or start others, so copy it out before calling it.
  TimerCallback callback = next->second.callback;
  callback();
  // Looked up again because the callback may have erased the entry, which would leave `next`
  // invalid.
  auto it = timers_.find(id);
  if (it != timers_.end()) {
    uint64_t after = clock.NowMs();
    // With interval 100 and due 1000, a callback ending at 1030 gives 1100; one ending at 1350
    // gives 1350, a single catch-up firing instead of three.
    it->second.due = std::max(it->second.due + it->second.interval, after);
  }
  return true;
}

void TickLoop::RunUntil(const std::function<bool()>& done) {
  while (!done() && RunOnce()) {
  }
}

}  // namespace qs
