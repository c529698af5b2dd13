// The text of a vendor prefix list read in memory: one "PPPPPP<blanks>Name_Words" line per entry.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "store/vendor_prefix_list.h"

namespace qs {

// The entries at the start of `text`, at most one per 20 bytes of it and never more than 65535.
// Blank lines before an entry are skipped; a name keeps its first 11 characters with underscores
// shown as blanks. Reading stops at the first line of any other shape.
std::vector<VendorPrefixEntry> ParseVendorPrefixList(std::string_view text);

}  // namespace qs
