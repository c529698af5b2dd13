// What a list shows for a stored device password: never the password itself. A leading "CHECK "
// or "Not " (the outcome of a failed check) stays readable, every other character is an asterisk.
#pragma once

#include <string>

namespace qs {

constexpr const char* kPasswordNotEntered = "- not entered -";
constexpr const char* kPasswordCheckPrefix = "CHECK ";
constexpr const char* kPasswordNotPrefix = "Not ";

// The cell text of a stored password text (zero-terminated); an empty text stays empty.
std::string PasswordCellText(const char* stored);

}  // namespace qs
