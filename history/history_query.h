// Reading the link history back: the points of one device between two times, at the resolution
// the span asks for. The chart window and `quillstream-cli history` share it.
#pragma once

#include <cstdint>
#include <vector>

#include "protocol/mac_address.h"

namespace qs {

class HistoryStore;

// Which table a query reads.
enum class HistoryResolution {
  kRaw,         // one point per scan cycle (kept for 24 hours)
  kFiveMinute,  // one point per 5 minutes (kept for 90 days)
  kHourly,      // one point per hour (kept for 2 years)
};

// Raw up to a span of one day, 5-minute buckets up to 90 days, hourly beyond.
HistoryResolution ResolutionForSpan(int64_t spanMs);

struct HistoryPoint {
  int64_t timeMs = 0;  // unix time in ms: the cycle's end, or a bucket's start
  double rate = 0;     // Mbps: the measured rate, or the bucket's mean
  double low = 0;      // the bucket's lowest rate; equal to `rate` for a raw sample
  double high = 0;     // the bucket's highest rate; equal to `rate` for a raw sample
  uint32_t fails = 0;  // the device's fail count (a bucket's highest)
  uint32_t drops = 0;  // the device's drop count (a bucket's highest)
  int samples = 0;     // cycles behind the point; 0 marks a gap: the device was absent from here
                       // until the next point
  bool aggregated = false;  // a bucket, not a single sample
};

// A HomePlug AV device's TX and RX rate at one of its points (a point's `rate` is its TX rate).
struct HistoryAvPoint {
  int64_t timeMs = 0;
  double txRate = 0;  // Mbps: the sample's, or the bucket's mean
  double rxRate = 0;
};

// The points of `device` in [sinceMs, untilMs), oldest first, with a gap point (samples == 0)
// wherever the device went unheard for longer than two and a half scan periods (raw) or for a
// whole bucket (aggregates).
std::vector<HistoryPoint> QueryDeviceHistory(const HistoryStore& store, const MacAddress& device,
                                             int64_t sinceMs, int64_t untilMs);

// The TX and RX rates at the points of QueryDeviceHistory that are not gaps, at the same times;
// empty for a HomePlug 1.0 device.
std::vector<HistoryAvPoint> QueryDeviceAvRates(const HistoryStore& store, const MacAddress& device,
                                               int64_t sinceMs, int64_t untilMs);

}  // namespace qs
