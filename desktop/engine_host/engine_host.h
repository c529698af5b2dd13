// The engine thread. The engine, the database, the profile and the page models are touched only
// by the requests run here, one after another, exactly as on a single thread; after each request
// and each refresh of the Main page a snapshot of what the pages show is published to the window
// thread. The window thread only posts requests and never waits for the engine.
//
// An engine result reaches a widget one way only, through Run: the job runs on the engine thread,
// its answer is queued to the window thread and handed to the callback there, and only while the
// widget named as the context still exists. Whether it does is asked on the window thread, where
// widgets are destroyed, so a window closed while its job runs never hears of the job again.
//
// Inline mode runs every request at once on the caller's thread (tests drive the engine there on
// a virtual clock); threaded mode runs them on a thread of their own with the engine's timers on
// its event loop.
#pragma once

#include <QObject>
#include <QPointer>
#include <QThread>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

#include "desktop/engine_host/engine_list_view.h"
#include "desktop/engine_host/page_snapshot.h"

namespace qs {

class QtTimerService;

class EngineHost : public QObject {
  Q_OBJECT

 public:
  enum class Mode { Inline, Threaded };

  explicit EngineHost(Mode mode, QObject* parent = nullptr);
  ~EngineHost() override;

  // Runs `request` on the engine thread after every request posted before it, then publishes a
  // snapshot.
  void Post(std::function<void()> request);
  // Runs `job` on the engine thread like a request, then `done` with its result (or with nothing
  // for a job that returns nothing) on the window thread, unless `context` is gone by then.
  // Every snapshot published while the job ran reaches the window thread before `done`; the one
  // published after the job comes after `done` from the engine thread, but before it inline.
  template <typename Job, typename Done>
  void Run(Job job, const QObject* context, Done done) {
    Post([this, job = std::move(job), context = QPointer<const QObject>(context),
          done = std::move(done)]() mutable {
      if constexpr (std::is_void_v<std::invoke_result_t<Job&>>) {
        job();
        Answer(context, [done] { done(); });
      } else {
        Answer(context, [done, result = job()] { done(result); });
      }
    });
  }
  // Engine side: takes a snapshot and hands it to the window thread.
  void Publish();
  // Engine side: the device list view whose layout the snapshots carry.
  EngineListView& ListView() { return listView_; }

  // Posts `last`, then ends the engine thread; stopped() follows. Later posts are dropped.
  void Stop(std::function<void()> last);
  bool Stopping() const { return stopping_; }
  // Window thread, after Stop: waits at most `ms` for the engine thread to end, without running
  // the window thread's event loop (stopped() is still queued). True once it has ended.
  bool WaitStopped(int ms);

 signals:
  void snapshotReady(qs::SnapshotPtr snapshot);
  void stopped();

 private:
  void Handle(const std::function<void()>& request);
  // Engine side: queues `callback` to the window thread, to run there if `context` still exists.
  void Answer(QPointer<const QObject> context, std::function<void()> callback);

  Mode mode_;
  QThread thread_;
  QObject* worker_ = nullptr;               // lives on the engine thread; requests are queued to it
  std::unique_ptr<QtTimerService> timers_;  // created and destroyed on the engine thread
  EngineListView listView_;
  bool stopping_ = false;
};

}  // namespace qs
