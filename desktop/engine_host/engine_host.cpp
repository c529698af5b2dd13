#include "desktop/engine_host/engine_host.h"

#include <QDeadlineTimer>
#include <QMetaObject>

#include "adapter/adapter_link.h"
#include "desktop/engine_host/qt_timer_service.h"
#include "desktop/engine_host/snapshot_builder.h"
#include "platform/timer.h"

namespace qs {

EngineHost::EngineHost(Mode mode, QObject* parent) : QObject(parent), mode_(mode) {
  qRegisterMetaType<qs::SnapshotPtr>("qs::SnapshotPtr");
  if (mode_ == Mode::Inline) return;
  thread_.setObjectName("engine");
  worker_ = new QObject;
  worker_->moveToThread(&thread_);
  connect(&thread_, &QThread::finished, worker_, &QObject::deleteLater);
  connect(&thread_, &QThread::finished, this, &EngineHost::stopped);
  thread_.start();
  QMetaObject::invokeMethod(
      worker_,
      [this] {
        timers_ = std::make_unique<QtTimerService>();
        SetTimerService(timers_.get());
      },
      Qt::QueuedConnection);
}

EngineHost::~EngineHost() {
  if (mode_ == Mode::Threaded && thread_.isRunning()) {
    // Only reached when the program ends without Stop (an exception in the window thread).
    thread_.quit();
    thread_.wait();
  }
}

void EngineHost::Post(std::function<void()> request) {
  if (stopping_) return;
  if (mode_ == Mode::Inline) {
    Handle(request);
  } else {
    QMetaObject::invokeMethod(
        worker_, [this, request = std::move(request)] { Handle(request); }, Qt::QueuedConnection);
  }
}

void EngineHost::Handle(const std::function<void()>& request) {
  request();
  // What the request sent goes out before the engine thread goes back to waiting.
  FlushSends();
  Publish();
}

void EngineHost::Answer(QPointer<const QObject> context, std::function<void()> callback) {
  // The host lives on the window thread and outlives the engine thread; an inline engine's
  // answers wait for the window thread's event loop as well, so both modes answer alike.
  QMetaObject::invokeMethod(
      this,
      [context = std::move(context), callback = std::move(callback)] {
        if (context) callback();
      },
      Qt::QueuedConnection);
}

void EngineHost::Publish() {
  emit snapshotReady(
      std::make_shared<const PageSnapshot>(TakePageSnapshot(listView_.Generation())));
}

void EngineHost::Stop(std::function<void()> last) {
  if (stopping_) return;
  if (mode_ == Mode::Inline) {
    last();
    stopping_ = true;
    emit stopped();
    return;
  }
  Post([this, last = std::move(last)] {
    last();
    SetTimerService(nullptr);
    timers_.reset();
    thread_.quit();
  });
  stopping_ = true;
}

bool EngineHost::WaitStopped(int ms) {
  if (mode_ == Mode::Inline) return stopping_;
  return thread_.wait(QDeadlineTimer(ms));
}

}  // namespace qs
