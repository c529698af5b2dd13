// Reads arbitrary bytes as OUIList.txt and looks up the prefixes of the input's own bytes.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "store/branding_profile.h"
#include "store/vendor_prefix_list.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool entered = false;
  if (!entered) {
    entered = true;
    qs::fuzz::EnterScratchDirectory("vendors");
    qs::Profile().vendorPrefix[0] = 0xFF;
  }
  {
    std::ofstream out("OUIList.txt", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  qs::ClearVendorPrefixList();
  qs::LoadVendorPrefixList();
  if (qs::VendorPrefixCount() < 0 || static_cast<size_t>(qs::VendorPrefixCount()) > size / 20)
    __builtin_trap();
  for (size_t i = 0; i + 6 <= size && i < 64; i += 6) {
    const char* name = qs::VendorNameOf(data + i);
    if (std::strlen(name) > 11) __builtin_trap();
  }
  return 0;
}
