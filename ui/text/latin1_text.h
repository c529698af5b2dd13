// Text crosses between the system (8-bit Latin-1 bytes) and Qt here, every byte kept exactly.
#pragma once

#include <QString>
#include <string>

namespace qs {

QString FromLatin1(const std::string& text);

// The text as Latin-1 bytes; false (and `bytes` untouched) when it holds a character Latin-1
// cannot carry, which a plain conversion would turn into "?".
bool ToLatin1(const QString& text, std::string& bytes);

}  // namespace qs
