// key: the 8-byte key of a password read from standard input, as 16 hexadecimal digits.
#include <cstdio>
#include <string>

#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "cli/session.h"
#include "cli/terminal_input.h"
#include "crypto/key_derivation.h"

namespace qs::cli {

int RunKey() {
  std::string password;
  if (!ReadSecret("Password: ", password)) {
    std::fprintf(stderr, "quillstream-cli: no password was given on standard input.\n");
    return kExitUsage;
  }
  const NetworkKey key = KeyOf(password.c_str());
  for (uint8_t byte : key) std::printf("%02X", byte);
  std::printf("\n");
  return kExitSuccess;
}

}  // namespace qs::cli
