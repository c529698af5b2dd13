/*
 * Turns history points into chart lines and bands in a single pass. Two flags tell whether the
 * next point extends the current line or band or must start a new one, so the result depends on
 * the points arriving in time order.
 */
#include "desktop/history/history_series.h"

#include <algorithm>

namespace qs {

HistorySeries SeriesFromHistory(const std::vector<HistoryPoint>& points) {
  HistorySeries series;
  bool inRun = false;   // the last point drawn belongs to the current line
  bool inBand = false;  // and to the current band
  for (const HistoryPoint& point : points) {
    if (point.samples == 0) {
      inRun = false;
      inBand = false;
      continue;
    }
    if (!inRun) {
      series.rate.emplace_back();
      series.fails.emplace_back();
      series.drops.emplace_back();
      inRun = true;
    }
    const auto time = static_cast<double>(point.timeMs);
    series.rate.back().push_back({time, point.rate});
    series.fails.back().push_back({time, static_cast<double>(point.fails)});
    series.drops.back().push_back({time, static_cast<double>(point.drops)});
    series.highestRate = std::max({series.highestRate, point.rate, point.high});
    series.highestCount = std::max(
        {series.highestCount, static_cast<double>(point.fails), static_cast<double>(point.drops)});
    // A raw point stays on the lines but closes the band: aggregated, raw, aggregated gives one
    // line of three points and two bands of one point each.
    if (!point.aggregated) {
      inBand = false;
      continue;
    }
    if (!inBand) {
      series.bands.emplace_back();
      inBand = true;
    }
    series.bands.back().low.push_back({time, point.low});
    series.bands.back().high.push_back({time, point.high});
  }
  return series;
}

}  // namespace qs
