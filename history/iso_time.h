// The link history's times as the exports write them: UTC in ISO 8601 with milliseconds.
#pragma once

#include <cstdint>
#include <string>

namespace qs {

// "2026-01-05T10:00:00.000Z" for a time in ms since 1970-01-01 00:00 UTC; a time before 1970
// names its own second (floor division).
std::string IsoTimeText(int64_t timeMs);

}  // namespace qs
