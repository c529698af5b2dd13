#include "history/history_recorder.h"

#include <pthread.h>

#include <cerrno>
#include <chrono>
#include <cstdio>

#include "engine/model/av_stations.h"
#include "engine/model/device_model.h"
#include "platform/user_notice.h"

namespace qs {

namespace {

// Cycles waiting for the recorder's thread at most (about 45 minutes at the default pace); while
// the disk stalls that long, newer cycles are not kept.
constexpr size_t kMaxQueuedCycles = 1000;

constexpr char kResumedText[] =
    "The link history file history.sqlite is no longer locked by another program: the link "
    "history is recorded again.";

// The scanned adapter's present devices and its local average, as the engine has them now, and
// the present stations of every AV network, recorded with the scanned adapter's cycle.
HistoryCycle TakeCycle(int64_t timeMs) {
  const DeviceTable& table = SelectedTable();
  HistoryCycle cycle;
  cycle.timeMs = timeMs;
  cycle.adapterIndex = Engine().selectedAdapter;
  cycle.nicMac = MacAt(table.nicMac);
  cycle.localAverage = table.localStats.current;
  cycle.localFails = table.localStats.fails;
  cycle.localDrops = table.localStats.drops;
  for (const RemoteDevice& slot : table.devices) {
    if (slot.present == 0 || !MacIsSet(slot.mac)) continue;
    cycle.devices.push_back({MacAt(slot.mac), slot.stats.current, slot.stats.lowest,
                             slot.stats.highest, slot.stats.fails, slot.stats.drops, slot.misses,
                             slot.kind});
  }
  for (const AvNetwork& network : AvNetworks()) {
    if (!network.local.present || AdapterPositionOf(network) < 0) continue;
    for (const AvStation& station : network.stations) {
      if (!station.present) continue;
      HistorySample sample;
      sample.device = station.mac;
      // The one rate of a device is the rate towards it, as for a 1.0 device.
      sample.rate = sample.lowest = sample.highest = station.txRateMbps;
      sample.misses = station.misses;
      cycle.devices.push_back(sample);
      cycle.avRates.push_back({station.mac, station.txRateMbps, station.rxRateMbps});
    }
  }
  return cycle;
}

}  // namespace

int64_t SystemTimeMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

HistoryRecorder::HistoryRecorder(std::string path, TimeSource now)
    : path_(std::move(path)), now_(std::move(now)), thread_([this] { Run(); }) {}

HistoryRecorder::~HistoryRecorder() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

void HistoryRecorder::Tell() {
  HistoryProblem problem;
  bool locked, jumped;
  std::string detail;
  {
    std::lock_guard lock(mutex_);
    problem = problem_;
    locked = locked_;
    jumped = clockJumped_;
    detail = detail_;
  }
  if (problem != HistoryProblem::None) {
    toldProblem_ = true;
    // Which of the files is not private, and why, is what the user needs to mend it.
    Notice().DetailedMessageBox(nullptr, HistoryProblemText(problem), "Problem Occurred",
                                NoticeIcon::Warning, NoticeButtons::Ok,
                                problem == HistoryProblem::NotPrivate ? detail : "");
    return;
  }
  if (locked != toldLocked_) {
    toldLocked_ = locked;
    if (locked)
      Notice().MessageBox(nullptr, HistoryProblemText(HistoryProblem::Locked), "Problem Occurred",
                          NoticeIcon::Warning, NoticeButtons::Ok);
    else
      Notice().MessageBox(nullptr, kResumedText, "Attention!", NoticeIcon::Information,
                          NoticeButtons::Ok);
  }
  if (jumped && !toldClock_) {
    toldClock_ = true;
    std::fprintf(stderr,
                 "%s: the clock jumped: a scan cycle's time is before the one recorded last or "
                 "more than a day after it. The link history goes on; old entries are removed by "
                 "the time that passes, not by the clock's date.\n",
                 program_invocation_short_name);
  }
}

void HistoryRecorder::RecordCycle() {
  if (toldProblem_) return;
  Tell();
  if (toldProblem_) return;
  if (SelectedAdapter().localPresent == 0 && !AnyAvLocalDevicePresent()) return;
  HistoryCycle cycle = TakeCycle(now_());
  {
    std::lock_guard lock(mutex_);
    if (queue_.size() < kMaxQueuedCycles) queue_.push_back(std::move(cycle));
  }
  wake_.notify_one();
}

void HistoryRecorder::Flush() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [this] { return queue_.empty() && !busy_; });
}

HistoryProblem HistoryRecorder::Problem() const {
  std::lock_guard lock(mutex_);
  return locked_ && problem_ == HistoryProblem::None ? HistoryProblem::Locked : problem_;
}

std::string HistoryRecorder::ProblemDetail() const {
  std::lock_guard lock(mutex_);
  return detail_;
}

void HistoryRecorder::Run() {
  // Named for what it does rather than after the thread that started it.
  pthread_setname_np(pthread_self(), "history");
  HistoryStore store;
  HistoryProblem problem = store.Open(path_, HistoryStore::Access::ReadWrite);
  std::unique_lock lock(mutex_);
  for (;;) {
    // A lock another program holds is waited out: the next cycle tries again.
    if (problem == HistoryProblem::Locked) {
      locked_ = true;
      detail_ = store.LastError();
    } else if (problem != HistoryProblem::None && problem_ == HistoryProblem::None) {
      problem_ = problem;
      detail_ = store.LastError();
      store.Close();
    }
    // After a problem nothing more is written: what is queued is dropped.
    if (problem_ != HistoryProblem::None) queue_.clear();
    if (queue_.empty()) {
      busy_ = false;
      idle_.notify_all();
      if (stopping_) return;
      wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      continue;
    }
    HistoryCycle cycle = std::move(queue_.front());
    queue_.pop_front();
    busy_ = true;
    lock.unlock();
    problem = HistoryProblem::None;
    if (!store.IsOpen()) problem = store.Open(path_, HistoryStore::Access::ReadWrite);
    if (problem == HistoryProblem::None) problem = store.Record(cycle);
    const bool jumped = problem == HistoryProblem::None && store.ClockJumped();
    lock.lock();
    if (problem == HistoryProblem::None) locked_ = false;
    if (jumped) clockJumped_ = true;
  }
}

}  // namespace qs
