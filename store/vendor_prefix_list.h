// Vendor names by the first three bytes of a MAC address: the branded vendor first, then the
// sorted OUIList.txt, else the maker's own name.
#pragma once

#include <cstdint>

namespace qs {

struct VendorPrefixEntry {
  uint8_t prefix[3];
  char name[12];  // at most 11 characters
};
static_assert(sizeof(VendorPrefixEntry) == 15);

constexpr const char* kDefaultMakerName = "Morvaine";

// Reads OUIList.txt from the current directory, else the installed copy; a missing file leaves
// the table empty.
void LoadVendorPrefixList();
// Forgets the loaded table (tests).
void ClearVendorPrefixList();
int VendorPrefixCount();
const char* VendorNameOf(const uint8_t* mac);

}  // namespace qs
