// A device's history points as CSV text: a header line, then one line per point with its time
// (ISO 8601, UTC, milliseconds), rate, lowest and highest rate (Mbps, two decimals), fails,
// drops and the count of samples behind it. A gap point keeps its time and a sample count of 0
// and leaves the measured fields empty. Numbers never depend on the locale.
#pragma once

#include <string>
#include <vector>

#include "history/history_query.h"

namespace qs {

std::string HistoryCsv(const std::vector<HistoryPoint>& points);

}  // namespace qs
