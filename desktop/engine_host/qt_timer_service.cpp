/*
 * Maps integer ids to heap-allocated QTimers that have no parent, so this map is their owner:
 * StopTimer releases one, the destructor the rest.
 */
#include "desktop/engine_host/qt_timer_service.h"

namespace qs {

QtTimerService::~QtTimerService() {
  for (auto& [id, timer] : timers_) delete timer;
}

int QtTimerService::StartTimer(uint32_t intervalMs, TimerCallback callback) {
  auto* timer = new QTimer;
  timer->setTimerType(Qt::PreciseTimer);
  timer->setInterval(static_cast<int>(intervalMs));
  // The timer is also the connection's context, so deleting it drops the callback.
  QObject::connect(timer, &QTimer::timeout, timer, std::move(callback));
  timer->start();
  const int id = nextId_++;
  timers_[id] = timer;
  return id;
}

void QtTimerService::StopTimer(int id) {
  auto found = timers_.find(id);
  if (found == timers_.end()) return;
  found->second->stop();
  found->second->deleteLater();
  timers_.erase(found);
}

}  // namespace qs
