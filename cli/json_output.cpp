/*
 * Keeps a duplicate of descriptor 1 as a private stream, then points descriptor 1 at standard
 * error; PrintJsonLine writes to that stream, or to stdout while it is null.
 */
#include "cli/json_output.h"

#include <unistd.h>

#include <cstdio>
#include <string>

namespace qs::cli {

namespace {
std::FILE* g_channel = nullptr;
}

bool OpenJsonChannel() {
  // Text still buffered in stdout must leave before descriptor 1 changes, or it would come out on
  // standard error.
  std::fflush(stdout);
  const int json = ::dup(STDOUT_FILENO);
  if (json < 0) return false;
  std::FILE* channel = ::fdopen(json, "w");
  if (channel == nullptr || ::dup2(STDERR_FILENO, STDOUT_FILENO) < 0) {
    if (channel != nullptr)
      std::fclose(channel);
    else
      ::close(json);
    return false;
  }
  g_channel = channel;
  return true;
}

void PrintJsonLine(nlohmann::json object) {
  object["schema"] = kJsonSchema;
  std::FILE* out = g_channel != nullptr ? g_channel : stdout;
  const std::string text = object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  std::fprintf(out, "%s\n", text.c_str());
  std::fflush(out);
}

}  // namespace qs::cli
