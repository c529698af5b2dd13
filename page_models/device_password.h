// The stored device password around a password check: the edit box shows it without the prefix a
// failed check left, and the outcome of the next check is recorded ("CHECK " when the device did
// not answer, "Not " when the password was wrong, the working variant when it was verified).
#pragma once

#include <string>

namespace qs {

// A stored password text as the password dialog's edit box shows it: one leading "CHECK " or
// "Not " taken off.
std::string PasswordWithoutOutcome(std::string stored);
// What is stored after a check of `typed` with outcome `result` (-1 not detected, 0 wrong, 1
// verified with the variant `worked`).
std::string PasswordWithOutcome(int result, const std::string& typed, const std::string& worked);

// The entry's stored password as the password dialog's edit box shows it. The entry keeps its
// text, so the outcome of the last check stays recorded until another check replaces it. Empty for
// no entry.
std::string PreparePasswordForDisplay(int position);

// Records the outcome `result` of a check of `typed` (-1 not detected, 0 wrong, 1 verified with
// the variant `worked`) in the entry's password field, cut to the field.
void RecordPasswordOutcome(int position, int result, const std::string& typed,
                           const std::string& worked);

}  // namespace qs
