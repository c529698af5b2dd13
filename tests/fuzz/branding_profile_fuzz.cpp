// Reads arbitrary bytes as a branding profile file: every text ends inside its field.
#include <cstdint>
#include <cstring>

#include "store/branding_profile_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const qs::BrandingProfile profile = qs::DecodeBrandingProfile(data, size);
  if (std::memchr(profile.productName, 0, sizeof profile.productName) == nullptr ||
      std::memchr(profile.webAddress, 0, sizeof profile.webAddress) == nullptr ||
      std::memchr(profile.vendorName, 0, sizeof profile.vendorName) == nullptr ||
      std::memchr(profile.noticeText, 0, sizeof profile.noticeText) == nullptr)
    __builtin_trap();
  return 0;
}
