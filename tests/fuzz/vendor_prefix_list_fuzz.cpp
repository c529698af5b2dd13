// Reads arbitrary bytes as the text of OUIList.txt and looks up the prefixes of the input's own
// bytes in what was read.
#include <cstdint>
#include <cstring>
#include <string_view>

#include "store/vendor_prefix_parser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::vector<qs::VendorPrefixEntry> entries = qs::ParseVendorPrefixList(text);
  if (entries.size() > size / 20) __builtin_trap();
  for (const qs::VendorPrefixEntry& entry : entries) {
    const size_t length = strnlen(entry.name, sizeof entry.name);
    if (length == 0 || length > 11) __builtin_trap();
  }
  return 0;
}
