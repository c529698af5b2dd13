// Fuzz target for the branding profile reader: the input becomes OEMPrefs.dat in a private
// temporary folder, which is then loaded.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "store/branding_profile.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qs::fuzz::EnterScratchDirectory("profile");
  std::FILE* file = std::fopen(qs::kProfileFileName, "wb");
  if (file == nullptr) std::abort();
  if (size > 0) std::fwrite(data, 1, size, file);
  std::fclose(file);
  qs::LoadBrandingProfile();
  const qs::BrandingProfile& profile = qs::Profile();
  // Every text ends inside its field and the scan period is at least 1.
  if (std::memchr(profile.productName, 0, sizeof profile.productName) == nullptr ||
      std::memchr(profile.webAddress, 0, sizeof profile.webAddress) == nullptr ||
      std::memchr(profile.vendorName, 0, sizeof profile.vendorName) == nullptr ||
      std::memchr(profile.noticeText, 0, sizeof profile.noticeText) == nullptr ||
      profile.scanPeriod < 1)
    std::abort();
  return 0;
}
