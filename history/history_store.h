// The link history file, history.sqlite in the data folder: every scan cycle's rates of the
// devices that were present, with the adapter's local average, kept raw for a day and as
// 5-minute and hourly buckets (lowest, mean and highest rate, highest fails and drops, number of
// samples) for 90 days and two years. Each recorded cycle adds itself to its buckets at once, so
// downsampling needs no pass of its own; pruning deletes what is past its retention a bounded
// number of rows at a time. Device names are not stored: they come from the device database.
//
// Pruning follows the history's own clock rather than each cycle's: it starts at the newest
// stored time and moves on by the time between one recorded cycle and the next. A cycle whose
// time lies before the previous one, or more than a day after it (the system clock was set, or
// the file was last written long ago), is recorded but moves that clock by nothing, so a wrong
// clock never makes stored rows look old.
//
// One object is used by one thread at a time. Failures are reported, never thrown: a file that is
// damaged, locked by another program, read-only or of a newer schema is a HistoryProblem, and the
// file is then left as it is.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "history/history_query.h"
#include "protocol/mac_address.h"

struct sqlite3;

namespace qs {

constexpr char kHistoryFileName[] = "history.sqlite";

constexpr int64_t kFiveMinuteMs = 5 * 60 * 1000;
constexpr int64_t kHourMs = 60 * 60 * 1000;
constexpr int64_t kDayMs = 24 * kHourMs;
constexpr int64_t kRawRetentionMs = kDayMs;
constexpr int64_t kFiveMinuteRetentionMs = 90 * kDayMs;
constexpr int64_t kHourlyRetentionMs = 730 * kDayMs;

// One present device at the end of a cycle, as the engine measured it.
struct HistorySample {
  MacAddress device{};
  double rate = 0;  // Mbps; 0: no rate known
  double lowest = 0;
  double highest = 0;
  uint32_t fails = 0;
  uint32_t drops = 0;
  int32_t misses = 0;
  int32_t kind = 0;
};

// A HomePlug AV device's two rates at the end of a cycle; its sample's `rate` is the TX rate.
struct HistoryAvRates {
  MacAddress device{};
  double txRate = 0;
  double rxRate = 0;
};

// One scanned adapter at the end of a cycle.
struct HistoryCycle {
  int64_t timeMs = 0;  // unix time of the cycle's end
  int adapterIndex = 0;
  MacAddress nicMac{};
  double localAverage = 0;  // the local device's rate: the average of the remote rates
  uint32_t localFails = 0;
  uint32_t localDrops = 0;
  std::vector<HistorySample> devices;
  std::vector<HistoryAvRates> avRates;  // of the AV devices among `devices`
};

enum class HistoryProblem {
  None,
  Missing,       // read-only access to a file that does not exist
  Damaged,       // not a history file, or its content is corrupt
  Locked,        // another program holds the file's write lock
  ReadOnly,      // the file or its folder cannot be written
  NewerVersion,  // written by a newer version of the program
  NotPrivate,    // belongs to another user, or others have permissions on it
  Failed,        // any other failure (disk full, input/output error)
};

// What the user is told about a problem, naming the file.
std::string HistoryProblemText(HistoryProblem problem);

// A stored point of one device: a raw sample (samples 1) or a bucket.
struct HistoryRow {
  int64_t timeMs = 0;
  double rate = 0;  // the sample's rate or the bucket's mean
  double low = 0;
  double high = 0;
  uint32_t fails = 0;
  uint32_t drops = 0;
  int samples = 0;
  std::optional<double> txRate;  // an AV device's: the sample's, or the bucket's mean
  std::optional<double> rxRate;
};

// The cycles recorded at one time (raw) or in one bucket, over all adapters.
struct HistoryCycleCount {
  int64_t timeMs = 0;
  int cycles = 0;
};

class HistoryStore {
 public:
  enum class Access { ReadWrite, ReadOnly };

  HistoryStore() = default;
  ~HistoryStore();
  HistoryStore(const HistoryStore&) = delete;
  HistoryStore& operator=(const HistoryStore&) = delete;

  // Opens `path`. Read-write access creates a missing file private (mode 0600, made under a
  // temporary name and renamed into place), switches the file to WAL mode and brings its schema
  // up to date; read-only access reads what is there. An existing file must be private to the
  // user (NotPrivate otherwise). On a problem nothing stays open. The pruning clock is taken
  // from the file at the first successful open and kept across later ones.
  HistoryProblem Open(const std::string& path, Access access);
  void Close();
  bool IsOpen() const { return db_ != nullptr; }
  // The SQLite message of the last failure, for a detail line.
  const std::string& LastError() const { return lastError_; }

  // Writes one cycle (its samples, the local average and their buckets) and then one pruning
  // step relative to the pruning clock, in one transaction.
  HistoryProblem Record(const HistoryCycle& cycle, int pruneBudget = kPruneBudget);
  // Whether the last cycle recorded was out of step with the one before (see above).
  bool ClockJumped() const { return clockJumped_; }
  // Deletes rows past their retention at `nowMs`: per level at most `budget` cycle times or
  // buckets (each with its device rows, at most 32 per adapter). `deleted` receives the rows
  // deleted. Runs inside the caller's transaction when there is one.
  HistoryProblem Prune(int64_t nowMs, int budget, int* deleted = nullptr);

  // The stored points of `device` at `resolution` with times in [sinceMs, untilMs), oldest first.
  std::vector<HistoryRow> DeviceRows(HistoryResolution resolution, const MacAddress& device,
                                     int64_t sinceMs, int64_t untilMs) const;
  // The recorded cycles at `resolution` with times in [sinceMs, untilMs), oldest first.
  std::vector<HistoryCycleCount> Cycles(HistoryResolution resolution, int64_t sinceMs,
                                        int64_t untilMs) const;
  // The devices with samples at `resolution` in [sinceMs, untilMs), in MAC order.
  std::vector<MacAddress> Devices(HistoryResolution resolution, int64_t sinceMs,
                                  int64_t untilMs) const;

  // Cycle times or buckets pruned per level and step: with 32 devices at most about 1,000 rows.
  static constexpr int kPruneBudget = 32;

 private:
  // Remembers the SQLite message and maps the result code to a problem.
  HistoryProblem Fail(int code);
  HistoryProblem Exec(const char* sql);
  HistoryProblem Write(const HistoryCycle& cycle);
  // The number of an adapter (slot and NIC MAC) or a device, given one when new; 0 on failure.
  int64_t NumberOf(const std::string& key, const char* insert, const char* select, int slot);

  // The newest time stored in any level; 0 in an empty file.
  int64_t NewestStoredTime();

  sqlite3* db_ = nullptr;
  std::string lastError_;
  // The pruning clock and the time of the last cycle recorded; unset until the first open.
  bool clockSet_ = false;
  int64_t pruneClockMs_ = 0;
  int64_t lastCycleMs_ = 0;
  bool clockJumped_ = false;
  std::map<std::string, int64_t> numbers_;  // "slot/nic MAC" or device MAC text → number
};

}  // namespace qs
