/*
 * Builds the whole CSV text in memory, appending the points in the order given.
 */
#include "desktop/history/history_csv.h"

#include <charconv>

#include "history/iso_time.h"

namespace qs {

namespace {

void AppendTime(std::string& out, int64_t timeMs) {
  out += IsoTimeText(timeMs);
}

void AppendRate(std::string& out, double rate) {
  char text[32];
  // to_chars writes no terminator, so the text ends at result.ptr; 93.456 comes out as 93.46.
  const auto result = std::to_chars(text, text + sizeof text, rate, std::chars_format::fixed, 2);
  out.append(text, result.ptr);
}

}  // namespace

std::string HistoryCsv(const std::vector<HistoryPoint>& points) {
  std::string out = "time,rateMbps,lowestMbps,highestMbps,fails,drops,samples\n";
  for (const HistoryPoint& point : points) {
    AppendTime(out, point.timeMs);
    if (point.samples == 0) {
      // Six commas step over the five measured fields, so the 0 lands in the seventh column,
      // samples.
      out += ",,,,,,0\n";
      continue;
    }
    for (double rate : {point.rate, point.low, point.high}) {
      out += ',';
      AppendRate(out, rate);
    }
    out += ',' + std::to_string(point.fails) + ',' + std::to_string(point.drops) + ',' +
           std::to_string(point.samples) + '\n';
  }
  return out;
}

}  // namespace qs
