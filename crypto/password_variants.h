// The other spellings of a typed device password that are tried when the typed one fails: upper
// case, and the printed form of four-character groups separated by dashes.
#pragma once

#include <string>

namespace qs {

// Letters a to z become A to Z; every other byte stays as it is.
std::string UpperCasePassword(const std::string& text);

// Puts a dash at character positions 5, 10 and 15 (1-based), in that order, wherever the
// character there is not already a dash; later characters move one place back. Positions behind
// the end of the text are left alone, so no dash is ever appended.
std::string InsertPasswordDashes(const std::string& text);

}  // namespace qs
