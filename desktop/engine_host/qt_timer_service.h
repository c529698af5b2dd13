// Periodic timers on the event loop of the thread that starts them (the engine thread in the
// program). A QTimer never re-enters its own timeout, so a tick that shows a box is not entered
// again while the box is open; ticks that fall due meanwhile are dropped, not queued.
#pragma once

#include <QObject>
#include <QTimer>
#include <map>

#include "platform/timer.h"

namespace qs {

class QtTimerService : public TimerService {
 public:
  ~QtTimerService() override;
  int StartTimer(uint32_t intervalMs, TimerCallback callback) override;
  // May be called from the timer's own tick: the timer is deleted once the tick has returned.
  void StopTimer(int id) override;

 private:
  std::map<int, QTimer*> timers_;
  int nextId_ = 1;
};

}  // namespace qs
