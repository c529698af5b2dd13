// The text of a data rate in the device list and the report: "?" for no rate, else two decimals.
#pragma once

#include <string>

namespace qs {

std::string RateText(double rateMbps);

}  // namespace qs
