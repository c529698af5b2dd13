/*
 * Replaces private network names with stars, keeping only their length.
 */
#include "diagnostics/report_masking.h"

namespace qs {

std::string MaskedNetworkText(const std::string& network) {
  if (network.empty() || network == "HomePlug") return network;
  return std::string(network.size(), '*');
}

}  // namespace qs
