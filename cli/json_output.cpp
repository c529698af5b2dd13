#include "cli/json_output.h"

#include <unistd.h>

#include <cstdio>
#include <string>

namespace qs::cli {

namespace {

std::FILE* g_channel = nullptr;

// The writer escapes U+0000 to U+001F; DEL and U+0080 to U+009F are escaped here as well, so no
// control character reaches a terminal that shows the JSON. Those bytes occur only inside
// strings, so the escapes stay valid JSON.
std::string EscapeControls(const std::string& json) {
  std::string escaped;
  escaped.reserve(json.size());
  for (size_t i = 0; i < json.size(); ++i) {
    const auto byte = static_cast<unsigned char>(json[i]);
    const auto next = i + 1 < json.size() ? static_cast<unsigned char>(json[i + 1]) : 0u;
    char escape[8];
    if (byte == 0x7F) {
      escaped += "\\u007f";
    } else if (byte == 0xC2 && next >= 0x80 && next <= 0x9F) {
      std::snprintf(escape, sizeof escape, "\\u%04x", next);
      escaped += escape;
      ++i;
    } else {
      escaped += json[i];
    }
  }
  return escaped;
}

}  // namespace

bool OpenJsonChannel() {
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
  const std::string text =
      EscapeControls(object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
  std::fprintf(out, "%s\n", text.c_str());
  std::fflush(out);
}

}  // namespace qs::cli
