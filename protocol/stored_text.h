// The one text boundary of the system. Stored text (device names, passwords, network names, the
// branding profile's texts) is 8-bit Latin-1, one byte a character, as the database and profile
// formats hold it; terminals, JSON, CSV, metric labels and the window speak UTF-8. Every front end
// takes text in through StoredFromUtf8 and gives it out through Utf8FromStored.
#pragma once

#include <string>
#include <string_view>

namespace qs {

enum class TextRefusal {
  None,
  NotUtf8,           // the bytes are not valid UTF-8
  OutsideLatin1,     // a character above U+00FF, which the stored form cannot carry
  ControlCharacter,  // U+0000 to U+001F, U+007F to U+009F
};

// UTF-8 text as stored Latin-1 bytes; `stored` is written only when nothing is refused. A stored
// field cut to its width therefore never cuts inside a character.
TextRefusal StoredFromUtf8(std::string_view utf8, std::string& stored);

// What becomes of control characters on the way out.
enum class ControlCharacters {
  // Written as "\xHH" (two upper-case hexadecimal digits), so a name read from an old database
  // cannot act on a terminal or break a CSV line or a metric label: terminals, CSV, metrics.
  Escaped,
  // The same, except line feeds and tabs, which lay out a document: reports.
  EscapedButLayout,
  // Kept as characters, for a writer that escapes them itself: JSON (\u00HH).
  Kept,
};

// Stored Latin-1 bytes as UTF-8.
std::string Utf8FromStored(std::string_view stored,
                           ControlCharacters controls = ControlCharacters::Escaped);

}  // namespace qs
