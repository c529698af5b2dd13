// key: the keys of a password read from standard input, as hexadecimal digits: the HomePlug 1.0
// key (8 bytes, the first line as it always was), then the HomePlug AV keys: the network membership
// key (NMK) and network identifier (NID) of the password taken as a network name, and the device
// access key (DAK) of the password taken as a device password. With --json, one object.
#include <cstdio>
#include <string>

#include "cli/command_table.h"
#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "cli/json_output.h"
#include "cli/session.h"
#include "cli/terminal_input.h"
#include "cli/typed_text.h"
#include "crypto/av_keys.h"
#include "crypto/key_derivation.h"
#include "membership/av_network_key.h"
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
  // As the network name it would be on the Privacy page: the public "HomePlug" is the AV network
  // password "HomePlugAV".
  const AvKey nmk = AvNetworkKeyOf(password);
  const std::array<uint8_t, 7> nid = NetworkIdOf(nmk);
  const AvKey dak = DeviceAccessKeyOf(password);
  const std::string nmkHex = HexText(nmk.data(), nmk.size());
  const std::string nidHex = HexText(nid.data(), nid.size());
  const std::string dakHex = HexText(dak.data(), dak.size());
  if (Options().json) {
    PrintJsonLine({{"key", hex}, {"avNmk", nmkHex}, {"avNid", nidHex}, {"avDak", dakHex}});
  } else {
    std::printf("%s\n", hex.c_str());
    std::printf("AV network membership key (NMK): %s\n", nmkHex.c_str());
    std::printf("AV network identifier (NID):     %s\n", nidHex.c_str());
    std::printf("AV device access key (DAK):      %s\n", dakHex.c_str());
  }
  return kExitSuccess;
}

const Command kKeyCommand{"key",
                          "Print the HomePlug 1.0 and AV keys of a password read from standard "
                          "input",
                          [](CommandOptions&) -> std::function<int()> { return RunKey; }};

}  // namespace qs::cli
