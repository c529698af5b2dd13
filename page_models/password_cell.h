// What a list shows for a stored device password: never the password itself. A leading "CHECK "
// or "Not " (the outcome of a failed check) stays readable, every other character is an asterisk.
#pragma once

#include <cstddef>
#include <string>

namespace qs {

constexpr const char* kPasswordNotEntered = "- not entered -";
constexpr const char* kPasswordCheckPrefix = "CHECK ";
constexpr const char* kPasswordNotPrefix = "Not ";

// The state of a device's stored password.
enum class PasswordState {
  NotInDatabase,  // the device has no entry
  None,           // nothing entered
  Entered,        // the password that last worked
  NotDetected,    // the device did not answer its check ("CHECK ")
  Wrong,          // the check failed ("Not ")
};

// A stored password as a list shows it: its state and how many characters hide behind asterisks.
struct PasswordShown {
  PasswordState state = PasswordState::NotInDatabase;
  size_t hidden = 0;
  bool operator==(const PasswordShown&) const = default;
};

// The shown form of an entry's stored password text.
PasswordShown PasswordShownOf(const std::string& stored);
// The cell text: kPasswordNotEntered without an entry, empty for nothing entered, else the
// outcome prefix and an asterisk per hidden character.
std::string PasswordCellText(const PasswordShown& shown);
// The cell text of a stored password text (zero-terminated); an empty text stays empty.
std::string PasswordCellText(const char* stored);
// The state as a fixed code: "notInDatabase", "none", "entered", "notDetected" or "wrong".
const char* PasswordStateCode(PasswordState state);

}  // namespace qs
