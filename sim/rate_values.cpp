#include "sim/rate_values.h"

#include <cmath>

namespace qs {

namespace {

uint16_t Clamp(double value) {
  if (!(value > 0)) return 0;
  if (value > 65535) return 65535;
  return static_cast<uint16_t>(std::lround(value));
}

}  // namespace

uint16_t RateValueHomePlug10(double mbps) {
  return Clamp((mbps + 0.12978912978912938) / 1.1434511434511434 * 42);
}

uint16_t RateValueHighSpeed(double mbps) {
  // The engine maps a = v × 8 / 336 piecewise onto Mbps; this walks the pieces backwards.
  double a;
  if (mbps <= 6)
    a = mbps;
  else if (mbps <= 14)
    a = (mbps - 6) / 8 * 6.357142857142858 + 6;
  else
    a = (mbps - 14) / 71 * 54.59523809523809 + 12.357142857142858;
  return Clamp(a * 336 / 8);
}

}  // namespace qs
