#include "store/vendor_prefix_list.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/shared_files.h"
#include "store/branding_profile.h"
#include "store/store_state.h"
#include "store/vendor_prefix_parser.h"

namespace qs {

namespace {

constexpr const char* kListFileName = "OUIList.txt";
constexpr size_t kMostBytes = size_t{64} << 20;

uint32_t PrefixNumber(const uint8_t* p) {
  return (static_cast<uint32_t>(p[0]) << 16) | (static_cast<uint32_t>(p[1]) << 8) | p[2];
}

}  // namespace

void LoadVendorPrefixList() {
  std::FILE* file = std::fopen(SharedFilePath(kListFileName).c_str(), "rb");
  if (file == nullptr) return;
  // Only a regular file is read, and at most 64 MiB of it (the full list of every maker is about
  // 1 MiB): a device or pipe of that name gives nothing rather than endless bytes.
  struct stat info {};
  std::string text;
  if (::fstat(::fileno(file), &info) == 0 && S_ISREG(info.st_mode)) {
    text.resize(std::min<size_t>(static_cast<size_t>(info.st_size), kMostBytes));
    text.resize(std::fread(text.data(), 1, text.size(), file));
  }
  std::fclose(file);
  Store().vendorList = ParseVendorPrefixList(text);
}

void ClearVendorPrefixList() {
  Store().vendorList.clear();
  Store().vendorList.shrink_to_fit();
}

int VendorPrefixCount() {
  return static_cast<int>(Store().vendorList.size());
}

const char* VendorNameOf(const uint8_t* mac) {
  const BrandingProfile& profile = Profile();
  if (std::memcmp(mac, profile.vendorPrefix, 3) == 0) return profile.vendorName;
  const uint32_t wanted = PrefixNumber(mac);
  const std::vector<VendorPrefixEntry>& table = Store().vendorList;
  size_t low = 0;
  size_t high = table.size();
  while (low < high) {
    const size_t middle = low + (high - low) / 2;
    const uint32_t here = PrefixNumber(table[middle].prefix);
    if (here == wanted) return table[middle].name;
    if (here < wanted)
      low = middle + 1;
    else
      high = middle;
  }
  return kDefaultMakerName;
}

}  // namespace qs
