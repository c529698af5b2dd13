// Records the link history while the engine scans. RecordCycle, called on the engine thread at
// the end of every scan cycle, copies the scanned adapter's present devices and local average
// (microseconds) and hands them to the recorder's own thread, which opens the history file and
// writes each cycle with a bounded pruning step in one transaction; no SQLite work ever runs on
// the engine thread.
//
// When the file cannot be used (damaged, read-only, of a newer version, not private, or a write
// fails), the recorder pauses for the rest of its life and tells the user once, on the engine
// thread through the user notice, at the end of the next cycle. A file that another program holds
// locked (past SQLite's 2-second busy wait) only drops the cycles that found it so: each later
// cycle tries again, and the user is told once when the file is found locked and once when
// recording resumes. A cycle whose time is out of step with the one before is recorded, and said
// once on standard error (the clock jumped). Monitoring is never held up.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "history/history_store.h"

namespace qs {

// Unix time in milliseconds from the system's real-time clock.
int64_t SystemTimeMs();

class HistoryRecorder {
 public:
  using TimeSource = std::function<int64_t()>;

  // Starts the recorder's thread, which opens `path` at once.
  explicit HistoryRecorder(std::string path = kHistoryFileName, TimeSource now = SystemTimeMs);
  // Writes what is queued, closes the file and ends the thread.
  ~HistoryRecorder();
  HistoryRecorder(const HistoryRecorder&) = delete;
  HistoryRecorder& operator=(const HistoryRecorder&) = delete;

  // Engine thread, at the end of a scan cycle: queues the selected adapter's cycle with the
  // present AV stations when its local device or an AV local device is present; tells the user
  // of a problem the recorder's thread found.
  void RecordCycle();
  // Waits until every queued cycle is written (or dropped after a problem).
  void Flush();
  // The problem that paused the recorder, or Locked while the file is locked; None while it
  // records.
  HistoryProblem Problem() const;
  // The SQLite detail of that problem.
  std::string ProblemDetail() const;

 private:
  void Run();

  // Engine thread: tells the user what the recorder's thread found since the last cycle.
  void Tell();

  const std::string path_;
  const TimeSource now_;
  // Engine thread: what the user has been told.
  bool toldProblem_ = false;
  bool toldLocked_ = false;
  bool toldClock_ = false;

  mutable std::mutex mutex_;
  std::condition_variable wake_;  // work queued, or stopping
  std::condition_variable idle_;  // the queue ran empty
  std::deque<HistoryCycle> queue_;
  bool busy_ = true;  // the file is being opened, or a cycle written
  bool stopping_ = false;
  HistoryProblem problem_ = HistoryProblem::None;
  bool locked_ = false;       // the last attempt found the file locked
  bool clockJumped_ = false;  // a recorded cycle was out of step
  std::string detail_;
  std::thread thread_;  // last: starts once everything above is set up
};

}  // namespace qs
