// One line per device over a span of the link history: how often it was there, its usual and its
// poor rate, and its worst hour. `quillstream-cli history --summary` prints it.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "protocol/mac_address.h"

namespace qs {

class HistoryStore;

struct HistorySummary {
  MacAddress device{};
  int samples = 0;           // recorded cycles the device was present in
  int cycles = 0;            // cycles recorded in the span
  double availability = 0;   // samples / cycles, in percent
  double medianRate = 0;     // Mbps
  double p5Rate = 0;         // Mbps: 5 % of the samples were at or below it
  int64_t worstHourMs = -1;  // start of the hour with the lowest mean rate; -1 when none
  double worstHourRate = 0;  // that hour's mean rate
  // A HomePlug AV device's median RX rate (its rates above are TX rates); none for a 1.0 device.
  std::optional<double> medianRxRate;
};

// Every device with samples in [sinceMs, untilMs), in MAC order. The rates are those of the
// span's resolution: raw samples up to a day, beyond it the buckets' means, each weighted by its
// number of samples.
std::vector<HistorySummary> SummariseHistory(const HistoryStore& store, int64_t sinceMs,
                                             int64_t untilMs);

}  // namespace qs
