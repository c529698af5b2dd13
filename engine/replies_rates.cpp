// The two rate formulas and the RateStats update rule.
#include <cmath>

#include "engine/replies.h"

namespace qs {

namespace {
constexpr double kHomePlugScale = 1.1434511434511434;
constexpr double kHomePlugOffset = 0.12978912978912938;
constexpr double kHighSpeedKnee = 12.357142857142858;
constexpr double kHighSpeedMidSpan = 6.357142857142858;
constexpr double kHighSpeedTopSpan = 54.59523809523809;
constexpr double kChangeThreshold = 0.02;
}  // namespace

double RateFromValue(uint16_t value, RateFormula formula) {
  double v = static_cast<double>(value);
  if (formula == RateFormula::HomePlug10) return v / 42.0 * kHomePlugScale - kHomePlugOffset;
  double a = v * 8.0 / 336.0;
  if (a <= 6.0) return a;
  if (a <= kHighSpeedKnee) return (a - 6.0) / kHighSpeedMidSpan * 8.0 + 6.0;
  return (a - kHighSpeedKnee) / kHighSpeedTopSpan * 71.0 + 14.0;
}

void UpdateRateStats(RateStats& stats, uint16_t rateValue, uint16_t fails, uint16_t drops,
                     RateFormula formula) {
  double r = RateFromValue(rateValue, formula);
  stats.changed = std::fabs(stats.current - r) > kChangeThreshold ? 1 : 0;
  stats.current = r;
  // A lowest rate below 1 Mbps is no real floor: the next sample replaces it whatever its value.
  if (r < stats.lowest || stats.lowest < 1.0) stats.lowest = r;
  if (r > stats.highest) stats.highest = r;
  stats.fails = fails;
  stats.drops = drops;
}

}  // namespace qs
