#include "desktop/history/history_csv.h"

#include <charconv>
#include <cstdio>
#include <ctime>

namespace qs {

namespace {

void AppendTime(std::string& out, int64_t timeMs) {
  // Floor division, so a time before 1970 still names its own second.
  int64_t seconds = timeMs / 1000;
  int64_t millis = timeMs % 1000;
  if (millis < 0) {
    millis += 1000;
    seconds -= 1;
  }
  const auto whole = static_cast<std::time_t>(seconds);
  std::tm utc{};
  gmtime_r(&whole, &utc);
  char text[96];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900,
                utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec,
                static_cast<int>(millis));
  out += text;
}

void AppendRate(std::string& out, double rate) {
  char text[32];
  const auto result = std::to_chars(text, text + sizeof text, rate, std::chars_format::fixed, 2);
  out.append(text, result.ptr);
}

}  // namespace

std::string HistoryCsv(const std::vector<HistoryPoint>& points) {
  std::string out = "time,rateMbps,lowestMbps,highestMbps,fails,drops,samples\n";
  for (const HistoryPoint& point : points) {
    AppendTime(out, point.timeMs);
    if (point.samples == 0) {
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
