/*
 * Formats stored times as local calendar text. Both public functions convert through ToLocalTime
 * and format with CalendarText, and LastSeenText cuts its cell out of that fixed layout by
 * position, so a change to the layout must be matched there.
 */
#include "diagnostics/last_seen_text.h"

#include <cstdio>
#include <ctime>
#include <limits>

namespace qs {

namespace {

bool ToLocalTime(int64_t t, std::tm& out) {
  // Checked before the cast, which could change the value where time_t is narrower than 64 bits.
  if (t < std::numeric_limits<std::time_t>::min() || t > std::numeric_limits<std::time_t>::max())
    return false;
  std::time_t time = static_cast<std::time_t>(t);
  return localtime_r(&time, &out) != nullptr;
}

// The calendar text in the C library's asctime layout, formatted here so that no year, however
// large, can overrun a fixed buffer.
std::string CalendarText(const std::tm& tm) {
  static constexpr const char* kDays[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static constexpr const char* kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const char* day = tm.tm_wday >= 0 && tm.tm_wday < 7 ? kDays[tm.tm_wday] : "???";
  const char* month = tm.tm_mon >= 0 && tm.tm_mon < 12 ? kMonths[tm.tm_mon] : "???";
  char text[64];
  // The long long 1900 widens the sum, so a year near the limit of int does not overflow.
  std::snprintf(text, sizeof text, "%.3s %.3s%3d %.2d:%.2d:%.2d %lld\n", day, month, tm.tm_mday,
                tm.tm_hour, tm.tm_min, tm.tm_sec, 1900LL + tm.tm_year);
  return text;
}

}  // namespace

std::string LocalTimeText(int64_t t) {
  std::tm tm{};
  if (!ToLocalTime(t, tm)) return {};
  return CalendarText(tm);
}

std::string LastSeenText(int64_t t, bool twelveHourClock) {
  // Tested first because 0 would otherwise convert to a valid date.
  if (t == 0) return kNeverSeenText;
  std::tm tm{};
  if (!ToLocalTime(t, tm)) return kUnknownTimeText;
  char text[64];
  if (twelveHourClock) {
    // The mark is chosen before the hour is reduced, as 13 becomes 1 below.
    const char* mark = tm.tm_hour >= 12 ? "PM" : "AM";
    if (tm.tm_hour > 12) tm.tm_hour -= 12;
    // Skips the weekday's 4 characters and keeps 12: "Thu Jan  1 01:05:09 1970" gives "Jan  1
    // 01:05".
    std::snprintf(text, sizeof text, "%.12s %s", CalendarText(tm).c_str() + 4, mark);
  } else {
    std::snprintf(text, sizeof text, "%.16s", CalendarText(tm).c_str());
    return text + 4;
  }
  return text;
}

}  // namespace qs
