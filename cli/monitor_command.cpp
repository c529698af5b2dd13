// monitor: the scan cycle keeps running; the Main page is printed after every cycle until the
// cycle count is reached or Ctrl-C stops it. On a terminal each cycle redraws the page in place;
// piped, or as JSON, the pages follow one another. With --history every cycle is also recorded in
// the link history. The database is saved on the way out.
#include <cstdio>

#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "cli/json_output.h"
#include "cli/list_output.h"
#include "cli/monitor_screen.h"
#include "cli/session.h"
#include "engine/model/device_model.h"

namespace qs::cli {

int RunMonitor(int cycles, bool recordHistory) {
  MainPageSession session;
  if (recordHistory) session.RecordHistory();
  const int code = session.Open(true);
  if (code >= 0) return code;
  // Monitoring is a request to keep scanning, whatever the profile's autoscan switch says.
  SetScanningEnabled(1);
  const bool inPlace = !Options().json && MonitorScreen::Usable();
  MonitorScreen screen;
  for (int cycle = 1;; ++cycle) {
    if (Options().json) {
      nlohmann::json object = MainPageJson();
      object["cycle"] = cycle;
      PrintJsonLine(object);
    } else if (inPlace) {
      screen.Draw(cycle);
    } else {
      if (cycle > 1) std::printf("\n");
      PrintMainPage(true);
    }
    if (cycles > 0 && cycle >= cycles) break;
    if (!session.RunUntilCycleEnd()) break;
  }
  return kExitSuccess;
}

}  // namespace qs::cli
