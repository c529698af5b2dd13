/*
 * Walks the text once with no way back: ReadEntry takes bytes from a shared Cursor, and
 * ParseVendorPrefixList collects entries until one fails or the capacity is reached. Entries keep
 * the text's order, so the text must already ascend by prefix for VendorNameOf's binary search.
 */
#include "store/vendor_prefix_parser.h"

#include <cstring>

#include "protocol/hex_text.h"

namespace qs {

namespace {

constexpr size_t kBytesPerEntry = 20;
constexpr size_t kMostEntries = 65535;
constexpr int kEnd = -1;

bool IsBlank(int c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}
bool IsSpace(int c) {
  return IsBlank(c) || c == '\n';
}

// Hands out the text's bytes one at a time, then kEnd.
class Cursor {
 public:
  explicit Cursor(std::string_view text) : text_(text) {}
  // The cast keeps a 0xFF byte at 255, distinct from kEnd's -1.
  int Next() { return at_ < text_.size() ? static_cast<unsigned char>(text_[at_++]) : kEnd; }

 private:
  std::string_view text_;
  size_t at_ = 0;
};

// Reads one entry line; false at the end of the text or at a line of any other shape.
bool ReadEntry(Cursor& in, VendorPrefixEntry& entry) {
  int c = in.Next();
  while (IsSpace(c)) c = in.Next();
  for (int i = 0; i < 3; ++i) {
    const int high = HexDigitValue(c);
    const int low = HexDigitValue(in.Next());
    if (high < 0 || low < 0) return false;
    // "B0" gives 11 * 16 + 0 = 176.
    entry.prefix[i] = static_cast<uint8_t>(high * 16 + low);
    c = in.Next();
  }
  if (!IsBlank(c)) return false;
  while (IsBlank(c)) c = in.Next();
  size_t length = 0;
  std::memset(entry.name, 0, sizeof entry.name);
  while (c != kEnd && !IsSpace(c)) {
    // The twelfth byte stays zero as terminator; further characters are still consumed to reach
    // the line's end.
    if (length < sizeof entry.name - 1)
      entry.name[length++] = c == '_' ? ' ' : static_cast<char>(c);
    c = in.Next();
  }
  if (length == 0) return false;
  while (IsBlank(c)) c = in.Next();
  // A second word fails the line: "00B052 Some Name" is refused, "00B052 Some_Name" accepted.
  return c == '\n' || c == kEnd;
}

}  // namespace

std::vector<VendorPrefixEntry> ParseVendorPrefixList(std::string_view text) {
  size_t capacity = text.size() / kBytesPerEntry;
  if (capacity > kMostEntries) capacity = kMostEntries;
  std::vector<VendorPrefixEntry> entries;
  entries.reserve(capacity);
  Cursor in(text);
  for (size_t i = 0; i < capacity; ++i) {
    VendorPrefixEntry entry{};
    if (!ReadEntry(in, entry)) break;
    entries.push_back(entry);
  }
  return entries;
}

}  // namespace qs
