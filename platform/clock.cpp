/*
 * Routes the engine's time reads and sleeps through the one clock pointer held in Platform(), so
 * after SetClock both follow the same source.
 */
#include "platform/clock.h"

#include <chrono>
#include <thread>

#include "platform/platform_services.h"

namespace qs {

uint64_t MonotonicClock::NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void MonotonicClock::SleepMs(uint32_t ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void SetClock(Clock* clock) {
  Platform().clock = clock != nullptr ? clock : &Platform().monotonic;
}
Clock& CurrentClock() {
  return *Platform().clock;
}

uint32_t TickCount() {
  // Keeps the low 32 bits, so the count wraps after about 49.7 days; measure intervals by unsigned
  // subtraction.
  return static_cast<uint32_t>(Platform().clock->NowMs());
}
void Sleep(uint32_t ms) {
  BeforeSleep();
  Platform().clock->SleepMs(ms);
}

void SetBeforeSleep(void (*hook)()) {
  Platform().beforeSleep = hook;
}

void BeforeSleep() {
  if (Platform().beforeSleep != nullptr) Platform().beforeSleep();
}

}  // namespace qs
