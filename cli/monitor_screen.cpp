#include "cli/monitor_screen.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "cli/av_rows.h"
#include "cli/list_output.h"
#include "engine/model/device_model.h"
#include "page_models/device_rows.h"
#include "protocol/mac_text.h"

namespace qs::cli {

namespace {

// Cursor to the top left corner, then erase to the end of the screen.
constexpr const char* kRedraw = "\033[H\033[J";

constexpr int kMacCell = 1;

double CurrentRate(const DeviceRow& row) {
  return SelectedTable().devices[row.slot].stats.current;
}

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
  auto changeOf = [this](const std::string& mac, double now) {
    if (!drawn_) return std::string();
    const auto before = previousRates_.find(mac);
    const bool listed = before != previousRates_.end();
    return RateChangeText(listed, listed ? before->second : 0.0, now);
  };
  // An AV device's change is its TX rate's, the rate its one rate stands for.
  const ExtraColumn change{
      "Change",
      [&](const DeviceRow& row) { return changeOf(row.cells[kMacCell], CurrentRate(row)); },
      [&](const AvStation& station) {
        return changeOf(MacText(station.mac.data()), station.txRateMbps);
      }};
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char clock[16];
  std::strftime(clock, sizeof clock, "%H:%M:%S", &local);

  std::printf("%sCycle %d ended at %s; Ctrl-C stops.\n\n", kRedraw, cycle, clock);
  for (const std::string& line : MainPageLines(true, &change)) std::printf("%s\n", line.c_str());
  std::fflush(stdout);

  previousRates_.clear();
  for (const DeviceRow& row : DeviceList().rows)
    previousRates_[row.cells[kMacCell]] = CurrentRate(row);
  for (const AvDeviceRow& row : AvDeviceRows())
    previousRates_[MacText(row.station->mac.data())] = row.station->txRateMbps;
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
  const double change = std::round((now - before) * 100.0) / 100.0;
  if (change == 0.0) return "0.00";
  char text[32];
  std::snprintf(text, sizeof text, "%+.2f", change);
  return text;
}

}  // namespace qs::cli
