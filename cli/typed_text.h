// Text crossing between the command line, standard input and output (UTF-8) and the stored form
// (Latin-1), through the system's one text boundary (protocol/stored_text.h).
#pragma once

#include <string>

namespace qs::cli {

// A device name typed by the user in its stored form; false, after the window's "Please enter
// another name." (an "Attention!" box owned by `owner`), for text the stored form cannot carry
// (a character beyond Latin-1, a control character, bytes that are not UTF-8).
bool NameFromTyped(const std::string& typed, std::string& stored, const void* owner = nullptr);

// A secret typed by the user (network name, device password) in its stored form; text the stored
// form cannot carry comes back empty, so the field's own length rule refuses it with its message,
// as the window's fields do.
std::string SecretFromTyped(const std::string& typed);

// Stored text for a terminal line or a CSV field: UTF-8, control characters as "\xHH".
std::string Shown(const std::string& stored);
// Stored text for a JSON string: UTF-8, control characters kept for the JSON writer to escape.
std::string JsonText(const std::string& stored);

}  // namespace qs::cli
