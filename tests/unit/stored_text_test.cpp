/*
 * Checks the conversion between UTF-8 text as typed and the one-byte Latin-1 form in which it is
 * stored. The way in, StoredFromUtf8, either fills its output or returns the reason for refusing
 * and leaves the output alone. The way out, Utf8FromStored, accepts control characters, which the
 * way in refuses, and treats them as its mode asks. A final loop joins both directions and expects
 * the same byte back.
 */
#include "protocol/stored_text.h"

#include <gtest/gtest.h>

#include <string>

namespace qs {
namespace {

TEST(StoredTextTest, TypedTextIsStoredAsLatin1OrRefused) {
  struct Case {
    std::string typed;
    TextRefusal refusal;
    std::string stored;
  };
  // Malformed input and characters beyond U+00FF are told apart: E2 82 AC is well-formed UTF-8 for
  // U+20AC, so it is OutsideLatin1 and not NotUtf8. The NUL case passes its length, 5, because a
  // bare literal would end at the NUL and leave the acceptable text "nul".
  const Case cases[] = {
      {"Lounge", TextRefusal::None, "Lounge"},
      {"Caf\xC3\xA9", TextRefusal::None, "Caf\xE9"},
      {"\xC3\xBF\xC2\xA0", TextRefusal::None, "\xFF\xA0"},  // the last Latin-1 characters
      {"", TextRefusal::None, ""},
      {"Caf\xE9", TextRefusal::NotUtf8, ""},             // a Latin-1 byte typed raw
      {"Caf\xC3", TextRefusal::NotUtf8, ""},             // cut inside a character
      {"\xC0\xA9", TextRefusal::NotUtf8, ""},            // overlong
      {"\xED\xA0\x80", TextRefusal::NotUtf8, ""},        // a surrogate
      {"\xE2\x82\xAC", TextRefusal::OutsideLatin1, ""},  // the euro sign
      {"\xF0\x9F\x8F\xA0", TextRefusal::OutsideLatin1, ""},
      {"Bell\a", TextRefusal::ControlCharacter, ""},
      {"a\tb", TextRefusal::ControlCharacter, ""},
      {"CR\r", TextRefusal::ControlCharacter, ""},
      {"\x1B[31mred", TextRefusal::ControlCharacter, ""},
      {"del\x7F", TextRefusal::ControlCharacter, ""},
      {"csi\xC2\x9B", TextRefusal::ControlCharacter, ""},  // U+009B, a C1 control
      {std::string("nul\0x", 5), TextRefusal::ControlCharacter, ""},
  };
  for (const Case& c : cases) {
    // A marker no case produces, so a refusal that cleared or partly filled the output would show.
    std::string stored = "untouched";
    EXPECT_EQ(StoredFromUtf8(c.typed, stored), c.refusal) << c.typed;
    EXPECT_EQ(stored, c.refusal == TextRefusal::None ? c.stored : "untouched") << c.typed;
  }
}

TEST(StoredTextTest, StoredTextGoesOutAsUtf8WithControlsEscapedAsAsked) {
  struct Case {
    std::string stored;
    std::string escaped, layout, kept;
  };
  // The modes differ only on controls. EscapedButLayout keeps newline and tab but still escapes a
  // carriage return, so "\r\n" becomes "\x0D" followed by a real newline.
  const Case cases[] = {
      {"Caf\xE9", "Caf\xC3\xA9", "Caf\xC3\xA9", "Caf\xC3\xA9"},
      {"\xFF", "\xC3\xBF", "\xC3\xBF", "\xC3\xBF"},
      {"\x1B[2Jx\a", "\\x1B[2Jx\\x07", "\\x1B[2Jx\\x07", "\x1B[2Jx\a"},
      {"a\r\nb\tc", "a\\x0D\\x0Ab\\x09c", "a\\x0D\nb\tc", "a\r\nb\tc"},
      {"\x7F\x9B", "\\x7F\\x9B", "\\x7F\\x9B", "\x7F\xC2\x9B"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Utf8FromStored(c.stored, ControlCharacters::Escaped), c.escaped) << c.stored;
    EXPECT_EQ(Utf8FromStored(c.stored, ControlCharacters::EscapedButLayout), c.layout) << c.stored;
    EXPECT_EQ(Utf8FromStored(c.stored, ControlCharacters::Kept), c.kept) << c.stored;
  }
  // Every Latin-1 character that is not a control comes back as it was typed.
  for (int c = 0x20; c <= 0xFF; ++c) {
    // DEL and the C1 controls, 0x7F to 0x9F, would be refused on the way back in; starting at 0x20
    // leaves out the lower controls.
    if (c >= 0x7F && c <= 0x9F) continue;
    const std::string stored(1, static_cast<char>(c));
    std::string back;
    ASSERT_EQ(StoredFromUtf8(Utf8FromStored(stored), back), TextRefusal::None) << c;
    EXPECT_EQ(back, stored) << c;
  }
}

}  // namespace
}  // namespace qs
