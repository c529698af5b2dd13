/*
 * Converts text between what the user types or reads and the stored form, each function handing
 * the work to the shared stored-text conversion.
 */
#include "cli/typed_text.h"

#include "page_models/device_names.h"
#include "protocol/stored_text.h"

namespace qs::cli {

bool NameFromTyped(const std::string& typed, std::string& stored, const void* owner) {
  if (StoredFromUtf8(typed, stored) == TextRefusal::None) return true;
  AskForAnotherName(owner);
  return false;
}

std::string SecretFromTyped(const std::string& typed) {
  std::string stored;
  // The refusal is not looked at; it reaches the caller only as an empty string.
  StoredFromUtf8(typed, stored);
  return stored;
}

std::string Shown(const std::string& stored) {
  return Utf8FromStored(stored, ControlCharacters::Escaped);
}

std::string JsonText(const std::string& stored) {
  return Utf8FromStored(stored, ControlCharacters::Kept);
}

}  // namespace qs::cli
