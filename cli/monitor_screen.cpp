/*
 * Prints the monitor's page for one cycle, either redrawn in place with a change column or as
 * stamped lines for a log. Draw compares each row's rate with the rates kept by the Draw before
 * it, prints, and then replaces them, so it should run once per cycle, after the device list is up
 * to date. PrintLoggedPage keeps nothing between calls.
 */
#include "cli/monitor_screen.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "cli/list_output.h"
#include "page_models/device_rows.h"

namespace qs::cli {

namespace {

// Cursor to the top left corner, then erase to the end of the screen.
constexpr const char* kRedraw = "\033[H\033[J";

}  // namespace

bool MonitorScreen::Usable() {
  const char* term = std::getenv("TERM");
  return ::isatty(STDOUT_FILENO) == 1 && term != nullptr && *term != '\0' &&
         std::strcmp(term, "dumb") != 0;
}

void MonitorScreen::ShowStarting() {
  std::printf("%sThe first scan cycle is running; Ctrl-C stops.\n", kRedraw);
  std::fflush(stdout);
}

void MonitorScreen::Draw(int cycle) {
  // An AV device's change is its TX rate's, the rate its one rate stands for.
  const ExtraColumn change{"Change", [this](const DeviceRow& row) {
                             // Without this test every device would read "new" on the first page.
                             if (!drawn_) return std::string();
                             const auto before = previousRates_.find(row.mac);
                             const bool listed = before != previousRates_.end();
                             return RateChangeText(listed, listed ? before->second : 0.0,
                                                   row.rateMbps);
                           }};
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char clock[16];
  std::strftime(clock, sizeof clock, "%H:%M:%S", &local);

  std::printf("%sCycle %d ended at %s; Ctrl-C stops.\n\n", kRedraw, cycle, clock);
  for (const std::string& line : MainPageLines(true, &change)) std::printf("%s\n", line.c_str());
  std::fflush(stdout);

  // The old rates may go only after printing, because the change column reads them while the lines
  // are built. Clearing also forgets devices no longer listed, so one that comes back counts as
  // "new".
  previousRates_.clear();
  for (const DeviceRow& row : DeviceList().rows) previousRates_[row.mac] = row.rateMbps;
  drawn_ = true;
}

void PrintLoggedPage(int cycle) {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &utc);
  for (const std::string& line : MainPageLines(true))
    std::printf("%s cycle %d  %s\n", stamp, cycle, line.c_str());
  std::fflush(stdout);
}

std::string RateChangeText(bool listedBefore, double before, double now) {
  if (!listedBefore) return "new";
  if (before == 0.0 || now == 0.0) return "";
  // Rounding comes before the zero test so that a tiny change such as -0.004 gives "0.00" and not
  // "-0.00". From 80.0 to 92.5 the text is "+12.50".
  const double change = std::round((now - before) * 100.0) / 100.0;
  if (change == 0.0) return "0.00";
  char text[32];
  std::snprintf(text, sizeof text, "%+.2f", change);
  return text;
}

}  // namespace qs::cli
