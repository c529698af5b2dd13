#include "diagnostics/report_masking.h"

namespace qs {

std::string MaskedPasswordText(const std::string& password) {
  size_t kept = 0;
  for (const char* prefix : {"CHECK ", "Not "}) {
    if (password.rfind(prefix, 0) == 0) {
      kept = std::string(prefix).size();
      break;
    }
  }
  return password.substr(0, kept) + std::string(password.size() - kept, '*');
}

std::string MaskedNetworkText(const std::string& network) {
  if (network.empty() || network == "HomePlug") return network;
  return std::string(network.size(), '*');
}

}  // namespace qs
