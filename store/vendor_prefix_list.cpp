#include "store/vendor_prefix_list.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/shared_files.h"
#include "store/branding_profile.h"
#include "store/store_state.h"

namespace qs {

namespace {

constexpr const char* kListFileName = "OUIList.txt";
constexpr long kBytesPerEntry = 20;
constexpr long kMostEntries = 65535;

bool IsBlank(int c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}
bool IsSpace(int c) {
  return IsBlank(c) || c == '\n';
}

int HexValue(int c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads one line "PPPPPP<blanks>Name_Words" (blank lines before it are skipped). The name keeps
// its first 11 characters, underscores shown as blanks. Returns false at the end of the file or
// at a line of any other shape.
bool ReadEntry(std::FILE* file, VendorPrefixEntry& entry) {
  int c = std::getc(file);
  while (IsSpace(c)) c = std::getc(file);
  for (int i = 0; i < 3; ++i) {
    const int high = HexValue(c);
    const int low = HexValue(std::getc(file));
    if (high < 0 || low < 0) return false;
    entry.prefix[i] = static_cast<uint8_t>(high * 16 + low);
    c = std::getc(file);
  }
  if (!IsBlank(c)) return false;
  while (IsBlank(c)) c = std::getc(file);
  size_t length = 0;
  std::memset(entry.name, 0, sizeof entry.name);
  while (c != EOF && !IsSpace(c)) {
    if (length < sizeof entry.name - 1)
      entry.name[length++] = c == '_' ? ' ' : static_cast<char>(c);
    c = std::getc(file);
  }
  if (length == 0) return false;
  while (IsBlank(c)) c = std::getc(file);
  return c == '\n' || c == EOF;
}

uint32_t PrefixNumber(const uint8_t* p) {
  return (static_cast<uint32_t>(p[0]) << 16) | (static_cast<uint32_t>(p[1]) << 8) | p[2];
}

}  // namespace

void LoadVendorPrefixList() {
  std::FILE* file = std::fopen(SharedFilePath(kListFileName).c_str(), "r");
  if (file == nullptr) return;
  struct stat info {};
  long capacity = 0;
  if (::fstat(::fileno(file), &info) == 0)
    capacity = static_cast<long>(info.st_size / kBytesPerEntry);
  if (capacity > kMostEntries) capacity = kMostEntries;
  std::vector<VendorPrefixEntry>& table = Store().vendorList;
  table.clear();
  table.reserve(static_cast<size_t>(capacity));
  for (long i = 0; i < capacity; ++i) {
    VendorPrefixEntry entry{};
    if (!ReadEntry(file, entry)) break;
    table.push_back(entry);
  }
  std::fclose(file);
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
