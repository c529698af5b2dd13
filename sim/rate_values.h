// The rate values devices report for a link rate: the inverses of the engine's two rate formulas
// (HomePlug 1.0 network statistics, little-endian; High Speed vendor statistics, MSB first).
#pragma once

#include <cstdint>

namespace qs {

uint16_t RateValueHomePlug10(double mbps);
uint16_t RateValueHighSpeed(double mbps);

}  // namespace qs
