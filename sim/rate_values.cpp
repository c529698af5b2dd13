#include "sim/rate_values.h"

#include <algorithm>
#include <cmath>

#include "protocol/frame_layout.h"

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

ToneMap ToneMapForRate(double mbps) {
  // DQPSK (2 bits a tone) at FEC rate 3/4 on all 84 tones carries the peak 14 Mbps.
  constexpr double kPeakMbps = 14.0;
  struct Mode {
    uint8_t modulation;
    bool fecThreeQuarters;
    double allTonesMbps;
  };
  constexpr Mode kModes[] = {{kModulationDbpsk, false, kPeakMbps / 3},
                             {kModulationDbpsk, true, kPeakMbps / 2},
                             {kModulationDqpsk, false, kPeakMbps * 2 / 3},
                             {kModulationDqpsk, true, kPeakMbps}};
  // ROBO sends DBPSK at FEC rate 1/2 four times over.
  if (!(mbps > kModes[0].allTonesMbps / 4)) return {kModulationRobo, false, kToneCount};
  const Mode* mode = &kModes[0];
  while (mode != &kModes[3] && mbps > mode->allTonesMbps) ++mode;
  const long tones = std::lround(static_cast<double>(kToneCount) * mbps / mode->allTonesMbps);
  return {mode->modulation, mode->fecThreeQuarters,
          static_cast<size_t>(std::clamp(tones, 1L, static_cast<long>(kToneCount)))};
}

}  // namespace qs
