#include "history/history_query.h"

#include <algorithm>

#include "history/history_store.h"

namespace qs {

namespace {

// The usual time between two recorded cycles: the median of the spacings, so that a pause of the
// recorder does not count. 0 with fewer than two cycles.
int64_t ScanPeriodOf(const std::vector<HistoryCycleCount>& cycles) {
  std::vector<int64_t> spacings;
  for (size_t i = 1; i < cycles.size(); ++i)
    spacings.push_back(cycles[i].timeMs - cycles[i - 1].timeMs);
  if (spacings.empty()) return 0;
  std::nth_element(spacings.begin(), spacings.begin() + spacings.size() / 2, spacings.end());
  return spacings[spacings.size() / 2];
}

HistoryPoint GapAt(int64_t timeMs) {
  HistoryPoint gap;
  gap.timeMs = timeMs;
  return gap;
}

HistoryPoint PointOf(const HistoryRow& row, bool aggregated) {
  return {row.timeMs, row.rate, row.low, row.high, row.fails, row.drops, row.samples, aggregated};
}

// Raw samples: a gap where the device was unheard for longer than two and a half scan periods,
// placed at the first recorded cycle it missed (or one period after its last sample when nothing
// was recorded in between).
std::vector<HistoryPoint> RawPoints(const std::vector<HistoryRow>& rows,
                                    const std::vector<HistoryCycleCount>& cycles) {
  std::vector<HistoryPoint> points;
  const int64_t period = ScanPeriodOf(cycles);
  const auto gapAfter = [&](int64_t lastMs, int64_t nextMs) {
    if (period == 0 || (nextMs - lastMs) * 2 <= period * 5) return;
    const auto missed = std::upper_bound(
        cycles.begin(), cycles.end(), lastMs,
        [](int64_t time, const HistoryCycleCount& cycle) { return time < cycle.timeMs; });
    const int64_t at =
        missed != cycles.end() && missed->timeMs < nextMs ? missed->timeMs : lastMs + period;
    points.push_back(GapAt(at));
  };
  for (size_t i = 0; i < rows.size(); ++i) {
    if (i > 0) gapAfter(rows[i - 1].timeMs, rows[i].timeMs);
    points.push_back(PointOf(rows[i], false));
  }
  // Cycles recorded after the last sample: the device is absent up to the end.
  if (!rows.empty() && !cycles.empty()) gapAfter(rows.back().timeMs, cycles.back().timeMs + 1);
  return points;
}

// Buckets: a gap behind every bucket that the next one does not follow directly, and behind the
// last one when later buckets hold cycles without the device.
std::vector<HistoryPoint> BucketPoints(const std::vector<HistoryRow>& rows,
                                       const std::vector<HistoryCycleCount>& cycles,
                                       int64_t lengthMs) {
  std::vector<HistoryPoint> points;
  for (size_t i = 0; i < rows.size(); ++i) {
    points.push_back(PointOf(rows[i], true));
    const int64_t end = rows[i].timeMs + lengthMs;
    const bool followed = i + 1 < rows.size() ? rows[i + 1].timeMs == end
                                              : cycles.empty() || cycles.back().timeMs < end;
    if (!followed) points.push_back(GapAt(end));
  }
  return points;
}

}  // namespace

HistoryResolution ResolutionForSpan(int64_t spanMs) {
  if (spanMs <= kDayMs) return HistoryResolution::kRaw;
  if (spanMs <= 90 * kDayMs) return HistoryResolution::kFiveMinute;
  return HistoryResolution::kHourly;
}

std::vector<HistoryPoint> QueryDeviceHistory(const HistoryStore& store, const MacAddress& device,
                                             int64_t sinceMs, int64_t untilMs) {
  const HistoryResolution resolution = ResolutionForSpan(untilMs - sinceMs);
  const std::vector<HistoryRow> rows = store.DeviceRows(resolution, device, sinceMs, untilMs);
  const std::vector<HistoryCycleCount> cycles = store.Cycles(resolution, sinceMs, untilMs);
  switch (resolution) {
    case HistoryResolution::kRaw:
      return RawPoints(rows, cycles);
    case HistoryResolution::kFiveMinute:
      return BucketPoints(rows, cycles, kFiveMinuteMs);
    case HistoryResolution::kHourly:
      return BucketPoints(rows, cycles, kHourMs);
  }
  return {};
}

std::vector<HistoryAvPoint> QueryDeviceAvRates(const HistoryStore& store, const MacAddress& device,
                                               int64_t sinceMs, int64_t untilMs) {
  std::vector<HistoryAvPoint> points;
  for (const HistoryRow& row :
       store.DeviceRows(ResolutionForSpan(untilMs - sinceMs), device, sinceMs, untilMs))
    if (row.txRate && row.rxRate) points.push_back({row.timeMs, *row.txRate, *row.rxRate});
  return points;
}

}  // namespace qs
