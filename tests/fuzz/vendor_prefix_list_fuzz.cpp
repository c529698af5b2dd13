// Reads arbitrary bytes as the text of OUIList.txt: never more entries than the text can hold,
// and every name ends inside its field.
#include <cstdint>
#include <string_view>
#include <vector>

#include "store/vendor_prefix_parser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::vector<qs::VendorPrefixEntry> entries = qs::ParseVendorPrefixList(text);
  if (entries.size() > size / 20) __builtin_trap();
  for (const qs::VendorPrefixEntry& entry : entries)
    if (entry.name[sizeof entry.name - 1] != '\0') __builtin_trap();
  return 0;
}
