// Every HomePlug AV reader over arbitrary received bytes (at most one Ethernet frame): none reads
// past the length, and what one reads back builds a frame that reads back the same.
#include <cstddef>
#include <cstdint>

#include "protocol/av_frames.h"

namespace {

bool SameNetworks(const std::vector<qs::AvNetworkInfo>& a,
                  const std::vector<qs::AvNetworkInfo>& b) {
  if (a.size() != b.size()) return false;
  for (size_t n = 0; n < a.size(); ++n) {
    if (a[n].nid != b[n].nid || a[n].tei != b[n].tei || a[n].ccoMac != b[n].ccoMac ||
        a[n].stations.size() != b[n].stations.size())
      return false;
    for (size_t s = 0; s < a[n].stations.size(); ++s)
      if (a[n].stations[s].mac != b[n].stations[s].mac ||
          a[n].stations[s].txRateMbps != b[n].stations[s].txRateMbps ||
          a[n].stations[s].rxRateMbps != b[n].stations[s].rxRateMbps)
        return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > qs::kAvMaxFrameLength) return 0;
  const std::optional<qs::AvHeader> header = qs::ReadAvHeader(data, size);
  if (header && header->payloadOffset > size) __builtin_trap();
  const qs::MacAddress to{}, from{};
  if (const auto version = qs::ReadSoftwareVersionConfirm(data, size)) {
    if (version->version.size() > 64) __builtin_trap();
  }
  if (const auto networks = qs::ReadNetworkInfoConfirm(data, size)) {
    // Read from one frame, the networks fit in one frame of the same form.
    const std::vector<uint8_t> built =
        qs::BuildNetworkInfoConfirm(to, from, *networks, header->mmv);
    const auto again = qs::ReadNetworkInfoConfirm(built.data(), built.size());
    if (!again || !SameNetworks(*networks, *again)) __builtin_trap();
  }
  if (const auto key = qs::ReadSetKeyRequest(data, size)) {
    const std::vector<uint8_t> built = qs::BuildSetKeyRequest(to, from, *key);
    const auto again = qs::ReadSetKeyRequest(built.data(), built.size());
    if (!again || again->nmk != key->nmk || again->dak != key->dak || again->remote != key->remote)
      __builtin_trap();
  }
  (void)qs::ReadSetKeyConfirm(data, size);
  return 0;
}
