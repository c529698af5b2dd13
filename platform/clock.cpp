#include "platform/clock.h"

#include <chrono>
#include <thread>

namespace qs {

namespace {
MonotonicClock g_monotonic;
Clock* g_clock = &g_monotonic;
}  // namespace

uint64_t MonotonicClock::NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void MonotonicClock::SleepMs(uint32_t ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void SetClock(Clock* clock) {
  g_clock = clock != nullptr ? clock : &g_monotonic;
}
Clock& CurrentClock() {
  return *g_clock;
}

uint32_t TickCount() {
  return static_cast<uint32_t>(g_clock->NowMs());
}
void Sleep(uint32_t ms) {
  g_clock->SleepMs(ms);
}

}  // namespace qs
