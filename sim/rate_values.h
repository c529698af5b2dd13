// How devices report a link rate: the rate values that are the inverses of the engine's two rate
// formulas (HomePlug 1.0 network statistics, little-endian; High Speed vendor statistics, MSB
// first), and the tone map a channel estimation describes for it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qs {

uint16_t RateValueHomePlug10(double mbps);
uint16_t RateValueHighSpeed(double mbps);

struct ToneMap {
  uint8_t modulation = 0;         // kModulationRobo, kModulationDbpsk or kModulationDqpsk
  bool fecThreeQuarters = false;  // FEC rate 3/4; 1/2 when clear
  size_t validTones = 0;          // of the 84 tones, counted from tone 0
};

// The slowest modulation and FEC rate that carry `mbps`, on as many tones as it takes; ROBO on
// every tone for a link too slow for the slowest of them.
ToneMap ToneMapForRate(double mbps);

}  // namespace qs
