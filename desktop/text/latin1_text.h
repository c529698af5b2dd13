// Text crosses between the system (8-bit Latin-1 bytes) and Qt here, every byte kept exactly.
#pragma once

#include <QString>
#include <string>

namespace qs {

QString FromLatin1(const std::string& text);

// The text in its stored form (protocol/stored_text.h); false (and `bytes` untouched) when it
// holds a character Latin-1 cannot carry, which a plain conversion would turn into "?", or a
// control character.
bool ToLatin1(const QString& text, std::string& bytes);

// The text as Latin-1 bytes, one per character, each character Latin-1 cannot carry written as
// `mark`: for a field whose own rule refuses `mark`, so such a text is refused with that field's
// message (after its length test) instead of passing as "?".
std::string ToLatin1Marked(const QString& text, char mark);

// Latin-1 text for a message; characters it cannot carry show as "?".
std::string MessageText(const QString& text);

}  // namespace qs
