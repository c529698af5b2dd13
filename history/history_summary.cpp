/*
 * Builds one summary per device from the store's rows for a span. The span's length picks the
 * resolution, and the cycle total, the device list and the rate rows are all read at it; the worst
 * hour alone comes from the hourly buckets. Rates enter the percentiles weighted by the number of
 * samples their row stands for.
 */
#include "history/history_summary.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "history/history_store.h"

namespace qs {

namespace {

// The nearest-rank percentile of rates weighted by their sample counts (`weighted` sorted by
// rate, `total` the sum of the weights).
double Percentile(const std::vector<std::pair<double, int>>& weighted, int total, double share) {
  // Ranks count samples from 1; the max matters only when share * total is 0. With weights 3 and 7
  // and total 10, a share of 0.05 gives rank 1 and so the first rate, 0.5 gives rank 5 and so the
  // second.
  const double rank = std::max(1.0, std::ceil(share * total));
  int seen = 0;
  for (const auto& [rate, weight] : weighted) {
    seen += weight;
    if (seen >= rank) return rate;
  }
  return weighted.empty() ? 0 : weighted.back().first;
}

}  // namespace

std::vector<HistorySummary> SummariseHistory(const HistoryStore& store, int64_t sinceMs,
                                             int64_t untilMs) {
  const HistoryResolution resolution = ResolutionForSpan(untilMs - sinceMs);
  int cycles = 0;
  for (const HistoryCycleCount& count : store.Cycles(resolution, sinceMs, untilMs))
    cycles += count.cycles;
  std::vector<HistorySummary> summaries;
  for (const MacAddress& device : store.Devices(resolution, sinceMs, untilMs)) {
    HistorySummary summary;
    summary.device = device;
    summary.cycles = cycles;
    std::vector<std::pair<double, int>> weighted, weightedRx;
    for (const HistoryRow& row : store.DeviceRows(resolution, device, sinceMs, untilMs)) {
      weighted.emplace_back(row.rate, row.samples);
      if (row.rxRate) weightedRx.emplace_back(*row.rxRate, row.samples);
      summary.samples += row.samples;
    }
    std::sort(weighted.begin(), weighted.end());
    std::sort(weightedRx.begin(), weightedRx.end());
    if (!weightedRx.empty()) summary.medianRxRate = Percentile(weightedRx, summary.samples, 0.5);
    // 90 samples in 120 cycles give 75; without cycles the figure stays 0.
    if (cycles > 0) summary.availability = std::min(100.0, 100.0 * summary.samples / cycles);
    summary.medianRate = Percentile(weighted, summary.samples, 0.5);
    summary.p5Rate = Percentile(weighted, summary.samples, 0.05);
    for (const HistoryRow& hour :
         store.DeviceRows(HistoryResolution::kHourly, device, sinceMs, untilMs)) {
      // A negative worstHourMs marks that no hour has been taken yet. The strict comparison keeps
      // the earliest of equally poor hours, as the rows come oldest first.
      if (summary.worstHourMs < 0 || hour.rate < summary.worstHourRate) {
        summary.worstHourMs = hour.timeMs;
        summary.worstHourRate = hour.rate;
      }
    }
    summaries.push_back(summary);
  }
  return summaries;
}

}  // namespace qs
