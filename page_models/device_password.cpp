/*
 * Strips and adds the prefixes that mark a failed password check in the stored text. The text
 * functions work on plain strings, and the position functions apply them to a database entry.
 */
#include "page_models/device_password.h"

#include "page_models/password_cell.h"
#include "protocol/field_text.h"
#include "store/device_database.h"

namespace qs {

namespace {
DeviceEntry* EntryAt(int position) {
  // Positions count from 1, so position 1 is entries[0] and 0 means no entry.
  if (position < 1 || position > Database().count) return nullptr;
  return &Database().entries[position - 1];
}

bool DropLeadingPrefix(std::string& text, const std::string& prefix) {
  if (text.compare(0, prefix.size(), prefix) != 0) return false;
  text.erase(0, prefix.size());
  return true;
}
}  // namespace

std::string PasswordWithoutOutcome(std::string stored) {
  // The second prefix is tried only when the first did not match, so "CHECK Not abc" becomes "Not
  // abc".
  if (!DropLeadingPrefix(stored, kPasswordCheckPrefix))
    DropLeadingPrefix(stored, kPasswordNotPrefix);
  return stored;
}

std::string PasswordWithOutcome(int result, const std::string& typed, const std::string& worked) {
  if (result < 0) return kPasswordCheckPrefix + typed;
  if (result == 0) return kPasswordNotPrefix + typed;
  return worked;
}

std::string PreparePasswordForDisplay(int position) {
  const DeviceEntry* entry = EntryAt(position);
  return entry != nullptr ? PasswordWithoutOutcome(FieldText(entry->password)) : std::string();
}

void RecordPasswordOutcome(int position, int result, const std::string& typed,
                           const std::string& worked) {
  DeviceEntry* entry = EntryAt(position);
  // A position without an entry records nothing.
  if (entry != nullptr) SetFieldText(entry->password, PasswordWithOutcome(result, typed, worked));
}

}  // namespace qs
