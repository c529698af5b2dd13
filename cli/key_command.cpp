// key: the 8-byte key of a password read from standard input, as 16 hexadecimal digits (with
// --json, as the "key" of an object).
#include <cstdio>
#include <string>

#include "cli/command_table.h"
#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "cli/json_output.h"
#include "cli/session.h"
#include "cli/terminal_input.h"
#include "cli/typed_text.h"
#include "crypto/key_derivation.h"
#include "protocol/hex_text.h"

namespace qs::cli {

int RunKey() {
  std::string typed;
  if (!ReadSecret("Password: ", typed)) {
    std::fprintf(stderr, "quillstream-cli: no password was given on standard input.\n");
    return kExitUsage;
  }
  const std::string password = SecretFromTyped(typed);
  const NetworkKey key = KeyOf(password.c_str());
  const std::string hex = HexText(key.data(), key.size());
  if (Options().json)
    PrintJsonLine({{"key", hex}});
  else
    std::printf("%s\n", hex.c_str());
  return kExitSuccess;
}

const Command kKeyCommand{"key", "Print the key of a password read from standard input",
                          [](CommandOptions&) -> std::function<int()> { return RunKey; }};

}  // namespace qs::cli
