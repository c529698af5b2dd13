/*
 * Keeps recent rates per remote device and judges from them whether a link is getting faster or
 * slower. RecordRateTrendSamples appends the current rates and drops those older than the window;
 * RateTrendOf looks a device up and lets TrendOf fit a line through its samples. The samples live
 * in Pages().main.rateTrends, keyed by MAC, and must stay in time order for both the fit and the
 * expiry.
 */
#include "page_models/rate_trend.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "engine/model/device_model.h"
#include "page_models/page_models.h"
#include "protocol/mac_address.h"

namespace qs {

namespace {

constexpr uint64_t kWindowMs = 10 * 60 * 1000;
constexpr uint64_t kShortestSpanMs = 60 * 1000;
constexpr size_t kFewestSamples = 3;
constexpr double kLeastChangeMbps = 0.5;
constexpr double kLeastChangeShare = 0.05;

std::map<MacAddress, std::vector<RateSample>>& Samples() {
  return Pages().main.rateTrends;
}

}  // namespace

RateTrend TrendOf(const std::vector<RateSample>& samples) {
  if (samples.size() < kFewestSamples) return RateTrend::None;
  const uint64_t first = samples.front().timeMs;
  const double span = static_cast<double>(samples.back().timeMs - first);
  // A span of at least a minute also means the times differ, so the variance divided by below is
  // not zero.
  if (span < kShortestSpanMs) return RateTrend::None;
  const auto count = static_cast<double>(samples.size());
  double meanTime = 0, meanRate = 0;
  for (const RateSample& sample : samples) {
    meanTime += static_cast<double>(sample.timeMs - first) / count;
    meanRate += sample.rate / count;
  }
  double covariance = 0, variance = 0;
  for (const RateSample& sample : samples) {
    const double time = static_cast<double>(sample.timeMs - first) - meanTime;
    covariance += time * (sample.rate - meanRate);
    variance += time * time;
  }
  // Least-squares slope times the span: the rise along the fitted line, less swayed by one outlier
  // than last minus first. Rates 10, 11 and 12 at 0, 60 and 120 seconds give a rise of 2; the
  // threshold is 0.55, so Up.
  const double rise = covariance / variance * span;
  // The 5 percent share takes over from the fixed 0.5 above a mean of 10 Mbps.
  const double least = std::max(kLeastChangeMbps, kLeastChangeShare * meanRate);
  if (rise > least) return RateTrend::Up;
  if (rise < -least) return RateTrend::Down;
  return RateTrend::Steady;
}

void RecordRateTrendSamples(uint64_t nowMs) {
  auto& all = Samples();
  const EngineState& engine = Engine();
  for (int a = 0; a < engine.adapterCount && a < kMaxAdapters; ++a)
    for (const RemoteDevice& device : engine.tables[a].devices)
      if (device.present != 0 && MacIsSet(device.mac) && device.stats.current > 0)
        all[MacAt(device.mac)].push_back({nowMs, device.stats.current});
  // Unsigned subtraction would wrap while the clock is still below ten minutes.
  const uint64_t oldest = nowMs > kWindowMs ? nowMs - kWindowMs : 0;
  for (auto it = all.begin(); it != all.end();) {
    std::vector<RateSample>& samples = it->second;
    samples.erase(samples.begin(),
                  std::find_if(samples.begin(), samples.end(),
                               [oldest](const RateSample& s) { return s.timeMs >= oldest; }));
    // erase already returns the next element, so the loop header must not advance. Devices that
    // stop reporting leave the map here once their last sample expires.
    it = samples.empty() ? all.erase(it) : std::next(it);
  }
}

RateTrend RateTrendOf(const uint8_t* mac) {
  // find, unlike operator[], adds no empty entry for an unknown device.
  const auto found = Samples().find(MacAt(mac));
  return found == Samples().end() ? RateTrend::None : TrendOf(found->second);
}

void ResetRateTrends() {
  Samples().clear();
}

}  // namespace qs
