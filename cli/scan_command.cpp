// scan: one full scan cycle, then the Main page as text or JSON.
#include <cstdio>

#include "adapter/adapter_link.h"
#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "cli/list_output.h"
#include "cli/session.h"
#include "protocol/mac_text.h"

namespace qs::cli {

int OpenAndScan(bool interruptIsSuccess) {
  int code = PrepareDataFolder(true);
  if (code < 0) code = TakeLock();
  if (code < 0) code = InstallBackend();
  if (code >= 0) return code;
  CatchInterrupts();
  if (!OpenMainPage()) return kExitNoLocalDevice;
  if (!RunUntilCycleEnd()) {
    CloseMainPage();
    std::fprintf(stderr, "quillstream-cli: stopped; the database was saved.\n");
    return interruptIsSuccess ? kExitSuccess : kExitFailed;
  }
  return -1;
}

bool ParseMacArgument(const std::string& text, uint8_t mac[6]) {
  if (ParseMacText(text, mac)) return true;
  std::fprintf(stderr,
               "quillstream-cli: \"%s\" is not a MAC address; write it as six pairs of "
               "hexadecimal digits separated by colons, for example 00:50:C2:4A:10:02.\n",
               text.c_str());
  return false;
}

int RunScan() {
  const int code = OpenAndScan();
  if (code >= 0) return code;
  if (Options().json)
    PrintJsonLine(MainPageJson());
  else
    PrintMainPage(false);
  CloseMainPage();
  return kExitSuccess;
}

}  // namespace qs::cli
