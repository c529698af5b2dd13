// A device's history points as chart data: the rate, fails and drops as lines that break where
// the device was absent, and the lowest-to-highest band of aggregated points. Times are unix ms.
#pragma once

#include <vector>

#include "history/history_query.h"

namespace qs {

struct ChartPoint {
  double timeMs = 0;
  double value = 0;
};

// One unbroken run of aggregated points: the band's lower and upper edges.
struct RateBand {
  std::vector<ChartPoint> low;
  std::vector<ChartPoint> high;
};

struct HistorySeries {
  // One line per run of points between gaps, oldest first; the three lists run alike.
  std::vector<std::vector<ChartPoint>> rate;
  std::vector<std::vector<ChartPoint>> fails;
  std::vector<std::vector<ChartPoint>> drops;
  // One band per run of aggregated points; a raw sample or a gap ends a band.
  std::vector<RateBand> bands;
  double highestRate = 0;   // over every point shown, the bands' upper edges included
  double highestCount = 0;  // the highest fail or drop count shown
};

// `points` oldest first, as QueryDeviceHistory returns them; a gap point (samples == 0) ends the
// run before it and draws nothing.
HistorySeries SeriesFromHistory(const std::vector<HistoryPoint>& points);

}  // namespace qs
