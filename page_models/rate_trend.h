// Which way each remote device's rate went over the last 10 minutes, for the Main page's optional
// trend arrows: the rates seen at the end of every scan cycle are kept for 10 minutes, and the
// trend is the rise of their least-squares line over the span they cover.
#pragma once

#include <cstdint>
#include <vector>

namespace qs {

enum class RateTrend { None, Up, Down, Steady };

struct RateSample {
  uint64_t timeMs = 0;  // tick count
  double rate = 0;      // Mbps
};

// The trend of `samples` (oldest first): Up or Down when the fitted line rises or falls by more
// than 0.5 Mbps and 5 % of the mean rate over their span, else Steady; None with fewer than
// three samples or a span under one minute.
RateTrend TrendOf(const std::vector<RateSample>& samples);

// Engine side: keeps the rate of every present remote device of every adapter at `nowMs` (a rate
// of 0, not known, is left out) and forgets what is older than 10 minutes.
void RecordRateTrendSamples(uint64_t nowMs);
// The trend of the device with this MAC over what is kept.
RateTrend RateTrendOf(const uint8_t* mac);
// Forgets every sample (program start).
void ResetRateTrends();

}  // namespace qs
