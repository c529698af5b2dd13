// scan: one full scan cycle, then the Main page as text or JSON.
#include <cstdio>

#include "adapter/adapter_link.h"
#include "cli/command_table.h"
#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "cli/json_output.h"
#include "cli/list_output.h"
#include "cli/session.h"
#include "protocol/mac_text.h"

namespace qs::cli {

// The message is already printed when this returns false, so a caller only has to leave with its
// own exit code, as OpenEntry does for rename and delete.
bool ParseMacArgument(const std::string& text, uint8_t mac[6]) {
  if (ParseMacText(text, mac)) return true;
  std::fprintf(stderr,
               "quillstream-cli: \"%s\" is not a MAC address; write it as six pairs of "
               "hexadecimal digits separated by colons, for example 00:50:C2:4A:10:02.\n",
               text.c_str());
  return false;
}

int RunScan() {
  MainPageSession session;
  const int code = session.Open();
  // Only -1 means that a full cycle ended and there is something to list. Open is called without
  // interruptIsSuccess, so Ctrl-C during the cycle ends the command with 1.
  if (code >= 0) return code;
  if (Options().json)
    PrintJsonLine(MainPageJson());
  else
    PrintMainPage(false);
  return kExitSuccess;
}

const Command kScanCommand{"scan", "Run one scan cycle and list the devices",
                           [](CommandOptions&) -> std::function<int()> { return RunScan; }};

}  // namespace qs::cli
