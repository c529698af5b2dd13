/*
 * Reduces a stored password to a state and a count of characters, from which the cell text is
 * built without the password.
 */
#include "page_models/password_cell.h"

#include <cstring>

namespace qs {

// The prefix counts only at the very start. "CHECK abcd" has 10 characters, 6 of them prefix, so 4
// stay hidden and the cell reads "CHECK ****".
PasswordShown PasswordShownOf(const std::string& stored) {
  if (stored.empty()) return {PasswordState::None, 0};
  if (stored.rfind(kPasswordCheckPrefix, 0) == 0)
    return {PasswordState::NotDetected, stored.size() - std::strlen(kPasswordCheckPrefix)};
  if (stored.rfind(kPasswordNotPrefix, 0) == 0)
    return {PasswordState::Wrong, stored.size() - std::strlen(kPasswordNotPrefix)};
  return {PasswordState::Entered, stored.size()};
}

std::string PasswordCellText(const PasswordShown& shown) {
  const std::string hidden(shown.hidden, '*');
  switch (shown.state) {
    case PasswordState::NotInDatabase:
      return kPasswordNotEntered;
    case PasswordState::None:
      return std::string();
    case PasswordState::NotDetected:
      return kPasswordCheckPrefix + hidden;
    case PasswordState::Wrong:
      return kPasswordNotPrefix + hidden;
    case PasswordState::Entered:
      // Entered leaves the switch to share the final return, which has no prefix.
      break;
  }
  return hidden;
}

// Never gives "- not entered -", since PasswordShownOf does not return NotInDatabase; a caller
// without an entry must set that state itself.
std::string PasswordCellText(const char* stored) {
  return PasswordCellText(PasswordShownOf(stored));
}

const char* PasswordStateCode(PasswordState state) {
  switch (state) {
    case PasswordState::NotInDatabase:
      return "notInDatabase";
    case PasswordState::None:
      return "none";
    case PasswordState::NotDetected:
      return "notDetected";
    case PasswordState::Wrong:
      return "wrong";
    case PasswordState::Entered:
      break;
  }
  return "entered";
}

}  // namespace qs
