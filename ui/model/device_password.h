// The stored device password around a password check: the prefix a failed check left is taken off
// when the check is opened again, and the outcome is recorded ("CHECK " when the device did not
// answer, "Not " when the password was wrong, the working variant when it was verified).
#pragma once

#include <string>

namespace qs {

// Takes a "CHECK " prefix (6 characters) and then a "Not " prefix (4 characters) off the entry's
// stored password, wherever the marker stands in it, as the password dialog does when it opens;
// returns the shortened text, which the entry keeps. Empty for no entry.
std::string PreparePasswordForDisplay(int position);

// Records the outcome `result` of a check of `typed` (-1 not detected, 0 wrong, 1 verified with
// the variant `worked`) in the entry's password field, cut to the field.
void RecordPasswordOutcome(int position, int result, const std::string& typed,
                           const std::string& worked);

}  // namespace qs
