#include "page_models/device_password.h"

#include "page_models/password_cell.h"
#include "protocol/field_text.h"
#include "store/device_database.h"

namespace qs {

namespace {
DeviceEntry* EntryAt(int position) {
  if (position < 1 || position > Database().count) return nullptr;
  return &Database().entries[position - 1];
}

bool DropLeadingPrefix(std::string& text, const std::string& prefix) {
  if (text.compare(0, prefix.size(), prefix) != 0) return false;
  text.erase(0, prefix.size());
  return true;
}
}  // namespace

std::string PreparePasswordForDisplay(int position) {
  const DeviceEntry* entry = EntryAt(position);
  if (entry == nullptr) return std::string();
  std::string text = FieldText(entry->password);
  if (!DropLeadingPrefix(text, kPasswordCheckPrefix)) DropLeadingPrefix(text, kPasswordNotPrefix);
  return text;
}

void RecordPasswordOutcome(int position, int result, const std::string& typed,
                           const std::string& worked) {
  DeviceEntry* entry = EntryAt(position);
  if (entry == nullptr) return;
  std::string stored;
  if (result < 0)
    stored = kPasswordCheckPrefix + typed;
  else if (result == 0)
    stored = kPasswordNotPrefix + typed;
  else
    stored = worked;
  SetFieldText(entry->password, stored);
}

}  // namespace qs
