// Time texts of the diagnostics report: the C library's calendar text of a local time and the
// Last Seen cell of a device, in the 24-hour or the 12-hour form.
#pragma once

#include <cstdint>
#include <string>

namespace qs {

// What the Last Seen cell shows for a time the C library cannot convert to local calendar time.
constexpr const char* kUnknownTimeText = "Unknown";
// What the Last Seen cell shows for an entry never seen (a stored time of 0).
constexpr const char* kNeverSeenText = "-";

// The local time `t` (seconds since 1970 UTC) as the C library's calendar text,
// "Www Mmm dd hh:mm:ss yyyy\n"; empty when it cannot be converted.
std::string LocalTimeText(int64_t t);

// "Mmm dd hh:mm" on the 24-hour clock, or "Mmm dd hh:mm AM"/"PM" on the 12-hour clock (hours 13
// to 23 less 12, 12 stays 12 PM, 0 stays 00 AM); kNeverSeenText for 0, kUnknownTimeText when `t`
// cannot be converted.
std::string LastSeenText(int64_t t, bool twelveHourClock);

}  // namespace qs
