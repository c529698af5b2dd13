/*
 * Converts text between UTF-8 and one-byte Latin-1. Inward, StoredFromUtf8 decodes one code point
 * at a time through NextCodePoint and refuses the whole text at the first one it cannot take.
 * Outward, Utf8FromStored has no refusal: it escapes a byte, copies it or widens it to two. Both
 * use IsControl, so they agree on what a control character is.
 */
#include "protocol/stored_text.h"

#include <cstdint>
#include <cstdio>

namespace qs {

namespace {

bool IsControl(uint32_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

// The next code point of `text` from `i` (advanced past it); false for a byte sequence that is
// not UTF-8 (overlong forms and surrogates included).
bool NextCodePoint(std::string_view text, size_t& i, uint32_t& c) {
  const auto lead = static_cast<uint8_t>(text[i]);
  size_t length = 0;
  uint32_t lowest = 0;
  if (lead < 0x80) {
    c = lead;
    ++i;
    return true;
  }
  // 0xC0 and 0xC1 match no branch, since they could only begin overlong forms of ASCII. `lowest`
  // is the smallest value that needs the sequence's length.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, c = lead & 0x1Fu, lowest = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, c = lead & 0x0Fu, lowest = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, c = lead & 0x07u, lowest = 0x10000;
  } else {
    return false;
  }
  if (i + length > text.size()) return false;
  for (size_t k = 1; k < length; ++k) {
    const auto next = static_cast<uint8_t>(text[i + k]);
    if ((next & 0xC0) != 0x80) return false;
    // Each continuation byte adds six bits: C3 A9 starts as 0x03 and becomes 0xE9.
    c = (c << 6) | (next & 0x3Fu);
  }
  if (c < lowest || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
  i += length;
  return true;
}

}  // namespace

TextRefusal StoredFromUtf8(std::string_view utf8, std::string& stored) {
  std::string bytes;
  bytes.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    uint32_t c = 0;
    if (!NextCodePoint(utf8, i, c)) return TextRefusal::NotUtf8;
    if (c > 0xFF) return TextRefusal::OutsideLatin1;
    if (IsControl(c)) return TextRefusal::ControlCharacter;
    bytes.push_back(static_cast<char>(c));
  }
  stored = std::move(bytes);
  return TextRefusal::None;
}

std::string Utf8FromStored(std::string_view stored, ControlCharacters controls) {
  std::string utf8;
  utf8.reserve(stored.size() + stored.size() / 4);
  for (char byte : stored) {
    const auto c = static_cast<uint8_t>(byte);
    const bool layout = c == '\n' || c == '\t';
    if (IsControl(c) && controls != ControlCharacters::Kept &&
        !(layout && controls == ControlCharacters::EscapedButLayout)) {
      char escape[5];
      std::snprintf(escape, sizeof escape, "\\x%02X", c);
      utf8 += escape;
    } else if (c < 0x80) {
      utf8.push_back(byte);
    } else {
      // Two bytes suffice because a stored character never exceeds 0xFF: 0xE9 becomes C3 A9.
      utf8.push_back(static_cast<char>(0xC0 | (c >> 6)));
      utf8.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return utf8;
}

}  // namespace qs
