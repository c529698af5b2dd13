// The owner of the platform services the process uses: the clock, the timer service and the
// default tick loop, the user notice, the source of the host facts, and the instance lock. The
// engine thread touches them (the window thread only through what it installs before the engine
// starts); the instance lock belongs to the thread that starts the program.
#pragma once

#include "platform/clock.h"
#include "platform/host_facts.h"
#include "platform/timer.h"
#include "platform/user_notice.h"

namespace qs {

struct PlatformServices {
  PlatformServices() = default;
  PlatformServices(const PlatformServices&) = delete;
  PlatformServices& operator=(const PlatformServices&) = delete;

  // Back to the process's own clock, tick loop (emptied) and standard-error notice, and to the
  // host's own facts. The instance lock is the process's claim on its data folder and stays.
  void Reset();

  MonotonicClock monotonic;
  Clock* clock = &monotonic;
  TickLoop defaultLoop;
  TimerService* timers = &defaultLoop;
  StderrNotice stderrNotice;
  UserNotice* notice = &stderrNotice;
  HostFactsSource hostFacts;        // empty: QueryHostFacts answers
  int lockFd = -1;                  // the instance lock's file while it is held
  void (*beforeSleep)() = nullptr;  // see SetBeforeSleep
};

// The process's one set of platform services.
PlatformServices& Platform();

}  // namespace qs
