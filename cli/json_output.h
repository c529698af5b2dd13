// The JSON channel of quillstream-cli. With --json, standard output carries JSON objects only,
// one per line: the channel keeps the real standard output for itself, and whatever else the
// program writes there (diagnostic lines of lower layers included) goes to standard error.
#pragma once

#include <nlohmann/json.hpp>

namespace qs::cli {

// Takes standard output for the JSON objects and points file descriptor 1 at standard error.
// False when the descriptors cannot be duplicated (the caller ends the run).
bool OpenJsonChannel();

// The version of the JSON vocabulary, in every object as "schema". It goes up when a field is
// renamed, removed or changes its type; new fields do not change it.
constexpr int kJsonSchema = 2;

// Writes one JSON object, with its "schema" field, on one line of the channel (standard output
// when it was not opened) and flushes it. Texts that are not UTF-8 are written with replacement
// characters.
void PrintJsonLine(nlohmann::json object);

}  // namespace qs::cli
