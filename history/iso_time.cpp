/*
 * Formats a millisecond time as UTC text by splitting it into whole seconds and a remainder.
 */
#include "history/iso_time.h"

#include <cstdio>
#include <ctime>

namespace qs {

std::string IsoTimeText(int64_t timeMs) {
  int64_t seconds = timeMs / 1000;
  int64_t millis = timeMs % 1000;
  // Division truncates towards zero: -1 ms gives second 0 and remainder -1, corrected here to
  // second -1 and 999.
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
  return text;
}

}  // namespace qs
