// history: the recorded link history of one device (by MAC or database name) or of every device,
// between two times: the points at the span's resolution (raw up to a day, 5-minute buckets up to
// 90 days, hourly beyond) as a table, CSV or JSON lines, or with --summary one line per device.
// Reads history.sqlite and the device database of the data folder; opens no adapter and takes
// no lock, so it runs beside a recording program.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/command_options.h"
#include "cli/command_table.h"
#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "cli/json_output.h"
#include "cli/session.h"
#include "cli/typed_text.h"
#include "history/history_query.h"
#include "history/history_recorder.h"
#include "history/history_store.h"
#include "history/history_summary.h"
#include "history/iso_time.h"
#include "protocol/mac_text.h"
#include "protocol/stored_text.h"
#include "store/device_database.h"
#include "store/device_entries.h"

namespace qs::cli {

namespace {

// "30m", "24h", "7d", "2w" before `nowMs`; or a date "2026-01-05", "2026-01-05T10:00" or with
// seconds, in local time, or in UTC with a trailing "Z".
bool ParseHistoryTime(const std::string& text, int64_t nowMs, int64_t& timeMs) {
  char* end = nullptr;
  errno = 0;
  const long long count = std::strtoll(text.c_str(), &end, 10);
  if (end != text.c_str() && end[0] != '\0' && end[1] == '\0' && count >= 0 && errno == 0) {
    const char* units = "smhdw";
    const int64_t lengths[] = {1000, 60 * 1000, kHourMs, kDayMs, 7 * kDayMs};
    for (int i = 0; units[i] != '\0'; ++i) {
      if (*end != units[i]) continue;
      if (count > 100000) return false;
      timeMs = nowMs - count * lengths[i];
      return true;
    }
    if (text.find('-') == std::string::npos) return false;
  }
  std::tm parts{};
  std::string rest = text;
  const bool utc = !rest.empty() && (rest.back() == 'Z' || rest.back() == 'z');
  if (utc) rest.pop_back();
  for (const char* format :
       {"%Y-%m-%dT%H:%M:%S", "%Y-%m-%d %H:%M:%S", "%Y-%m-%dT%H:%M", "%Y-%m-%d %H:%M", "%Y-%m-%d"}) {
    parts = {};
    const char* stop = strptime(rest.c_str(), format, &parts);
    if (stop == nullptr || *stop != '\0') continue;
    parts.tm_isdst = -1;
    const time_t seconds = utc ? timegm(&parts) : mktime(&parts);
    if (seconds == static_cast<time_t>(-1)) return false;
    timeMs = static_cast<int64_t>(seconds) * 1000;
    return true;
  }
  return false;
}

// "2026-01-05 11:00:00" in local time for the table (CSV and JSON take IsoTimeText).
std::string LocalTime(int64_t timeMs) {
  const time_t seconds = static_cast<time_t>(timeMs / 1000);
  std::tm parts{};
  localtime_r(&seconds, &parts);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &parts);
  return text;
}

std::string NameOf(const MacAddress& device) {
  const std::optional<DeviceEntryFacts> entry = FindDeviceEntry(device.data());
  return entry ? entry->name : "";
}

// The device of a stored name, 1.0 or AV; false when no entry holds it.
bool DeviceNamed(const std::string& stored, MacAddress& device) {
  const std::optional<DeviceEntryFacts> entry = FindDeviceEntryByName(stored);
  if (entry) device = entry->mac;
  return entry.has_value();
}

// A CSV field: quoted when it holds a comma, a quote or a line break.
std::string CsvField(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

std::string Rate(double rate) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", rate);
  return text;
}

// A device's points with the TX and RX rates of an AV device (none for a 1.0 device or a gap).
struct DevicePoints {
  MacAddress device{};
  std::vector<HistoryPoint> points;
  std::vector<HistoryAvPoint> avRates;
  bool IsAv() const { return !avRates.empty(); }
  const HistoryAvPoint* AvRatesAt(const HistoryPoint& point) const {
    if (point.samples == 0) return nullptr;
    for (const HistoryAvPoint& rates : avRates)
      if (rates.timeMs == point.timeMs) return &rates;
    return nullptr;
  }
};

// A rate for JSON: to 1/10,000 Mbps, so a bucket's mean does not carry the sum's rounding noise.
nlohmann::json JsonRate(double rate) {
  return std::round(rate * 1e4) / 1e4;
}

// Whether the link history holds anything of the device, at any time and resolution.
bool Recorded(const HistoryStore& store, const MacAddress& device) {
  for (HistoryResolution resolution :
       {HistoryResolution::kRaw, HistoryResolution::kFiveMinute, HistoryResolution::kHourly})
    if (!store.DeviceRows(resolution, device, 0, std::numeric_limits<int64_t>::max()).empty())
      return true;
  return false;
}

enum class Form { Table, Csv, Json };

// `avColumns`: the CSV lines and the table rows end in the TX and RX columns, empty for a 1.0
// device. JSON objects carry txRateMbps and rxRateMbps for an AV device only.
void PrintPoints(Form form, const DevicePoints& device, bool avColumns) {
  const std::string mac = MacText(device.device.data());
  const std::string name = NameOf(device.device);
  const bool av = device.IsAv();
  if (form == Form::Table) std::printf("%s  %s\n", mac.c_str(), Shown(name).c_str());
  for (const HistoryPoint& point : device.points) {
    const bool gap = point.samples == 0;
    const HistoryAvPoint* rates = device.AvRatesAt(point);
    const std::string txText = rates != nullptr ? Rate(rates->txRate) : "";
    const std::string rxText = rates != nullptr ? Rate(rates->rxRate) : "";
    if (form == Form::Json) {
      nlohmann::json object = {
          {"time", IsoTimeText(point.timeMs)}, {"mac", mac}, {"name", JsonText(name)}};
      object["rateMbps"] = gap ? nlohmann::json() : JsonRate(point.rate);
      object["lowestMbps"] = gap ? nlohmann::json() : JsonRate(point.low);
      object["highestMbps"] = gap ? nlohmann::json() : JsonRate(point.high);
      object["fails"] = gap ? nlohmann::json() : nlohmann::json(point.fails);
      object["drops"] = gap ? nlohmann::json() : nlohmann::json(point.drops);
      object["samples"] = point.samples;
      object["aggregated"] = point.aggregated;
      if (av) {
        object["txRateMbps"] = rates != nullptr ? JsonRate(rates->txRate) : nlohmann::json();
        object["rxRateMbps"] = rates != nullptr ? JsonRate(rates->rxRate) : nlohmann::json();
      }
      PrintJsonLine(object);
    } else if (form == Form::Csv) {
      std::printf("%s,%s,%s,", IsoTimeText(point.timeMs).c_str(), mac.c_str(),
                  CsvField(Shown(name)).c_str());
      if (gap)
        std::printf(",,,,,0");
      else
        std::printf("%s,%s,%s,%u,%u,%d", Rate(point.rate).c_str(), Rate(point.low).c_str(),
                    Rate(point.high).c_str(), point.fails, point.drops, point.samples);
      if (avColumns) std::printf(",%s,%s", txText.c_str(), rxText.c_str());
      std::printf("\n");
    } else if (gap) {
      std::printf("  %s  absent\n", LocalTime(point.timeMs).c_str());
    } else {
      std::printf("  %s  %8s  %8s  %8s  %5u  %5u  %5d", LocalTime(point.timeMs).c_str(),
                  Rate(point.rate).c_str(), Rate(point.low).c_str(), Rate(point.high).c_str(),
                  point.fails, point.drops, point.samples);
      if (avColumns) std::printf("  %8s  %8s", txText.c_str(), rxText.c_str());
      std::printf("\n");
    }
  }
}

// `avColumns`: the CSV lines end in the median TX and RX rates, empty for a 1.0 device. JSON
// objects carry medianTxRateMbps and medianRxRateMbps for an AV device only.
void PrintSummary(Form form, const HistorySummary& summary, bool avColumns) {
  const std::string mac = MacText(summary.device.data());
  const std::string name = NameOf(summary.device);
  const bool hour = summary.worstHourMs >= 0;
  const bool av = summary.medianRxRate.has_value();
  char availability[16];
  std::snprintf(availability, sizeof availability, "%.1f", summary.availability);
  if (form == Form::Json) {
    nlohmann::json object = {
        {"mac", mac},
        {"name", JsonText(name)},
        {"availability", std::round(summary.availability * 10) / 10},
        {"samples", summary.samples},
        {"cycles", summary.cycles},
        {"medianRateMbps", JsonRate(summary.medianRate)},
        {"p5RateMbps", JsonRate(summary.p5Rate)},
        {"worstHour", hour ? nlohmann::json(IsoTimeText(summary.worstHourMs)) : nullptr},
        {"worstHourRateMbps", hour ? JsonRate(summary.worstHourRate) : nullptr}};
    if (av) {
      object["medianTxRateMbps"] = JsonRate(summary.medianRate);
      object["medianRxRateMbps"] = JsonRate(*summary.medianRxRate);
    }
    PrintJsonLine(object);
  } else if (form == Form::Csv) {
    std::printf("%s,%s,%s,%d,%d,%s,%s,%s,%s", mac.c_str(), CsvField(Shown(name)).c_str(),
                availability, summary.samples, summary.cycles, Rate(summary.medianRate).c_str(),
                Rate(summary.p5Rate).c_str(), hour ? IsoTimeText(summary.worstHourMs).c_str() : "",
                hour ? Rate(summary.worstHourRate).c_str() : "");
    if (avColumns)
      std::printf(",%s,%s", av ? Rate(summary.medianRate).c_str() : "",
                  av ? Rate(*summary.medianRxRate).c_str() : "");
    std::printf("\n");
  } else {
    std::printf(
        "%-17s  %-31s  %6s %%  %8s  %8s  %s\n", mac.c_str(), Shown(name).c_str(), availability,
        Rate(summary.medianRate).c_str(), Rate(summary.p5Rate).c_str(),
        hour ? (LocalTime(summary.worstHourMs) + " (" + Rate(summary.worstHourRate) + " Mbps)")
                   .c_str()
             : "");
  }
}

}  // namespace

int RunHistory(const HistoryRequest& request) {
  const int64_t now = SystemTimeMs();
  int64_t since = 0;
  int64_t until = now;
  for (const auto& [option, text, time] :
       {std::tuple{"--since", &request.since, &since}, {"--until", &request.until, &until}}) {
    if (text->empty() || ParseHistoryTime(*text, now, *time)) continue;
    std::fprintf(stderr,
                 "quillstream-cli: %s \"%s\" is not a time; give a span back from now (30m, 24h, "
                 "7d, 2w) or a date and time (2026-01-05T10:00, local; add Z for UTC).\n",
                 option, text->c_str());
    return kExitUsage;
  }
  if (request.csv && Options().json) {
    std::fprintf(stderr, "quillstream-cli: --csv and --json cannot be used together.\n");
    return kExitUsage;
  }
  if (since >= until) {
    std::fprintf(stderr, "quillstream-cli: --since must come before --until.\n");
    return kExitUsage;
  }
  MacAddress device{};
  const bool oneDevice = !request.device.empty();
  const bool byMac = oneDevice && ParseMacText(request.device, device.data());
  int code = PrepareDataFolder(false);
  if (code >= 0) return code;
  // A data folder that does not exist yet is not created: nothing was recorded in it.
  const std::string history = Options().dataFolder + "/" + kHistoryFileName;
  HistoryStore store;
  const HistoryProblem problem = store.Open(history, HistoryStore::Access::ReadOnly);
  if (problem == HistoryProblem::Missing) {
    std::fprintf(stderr,
                 "quillstream-cli: no link history has been recorded in %s; record it with "
                 "monitor --history.\n",
                 Options().dataFolder.c_str());
    return kExitFailed;
  }
  if (problem != HistoryProblem::None) {
    std::fprintf(stderr,
                 "quillstream-cli: the link history file history.sqlite cannot be read: %s.\n",
                 store.LastError().c_str());
    return kExitFailed;
  }
  LoadDatabase();
  if (oneDevice && !byMac) {
    // A name the stored form cannot carry is no device's name.
    std::string stored;
    const bool storable = StoredFromUtf8(request.device, stored) == TextRefusal::None;
    if (!storable || !DeviceNamed(stored, device)) {
      std::fprintf(stderr,
                   "quillstream-cli: \"%s\" is neither a MAC address nor the name of a device in "
                   "the database.\n",
                   request.device.c_str());
      return kExitFailed;
    }
  }

  if (byMac && !FindDeviceEntry(device.data()) && !Recorded(store, device)) {
    std::fprintf(stderr,
                 "quillstream-cli: %s is neither in the database nor in the link history.\n",
                 MacText(device.data()).c_str());
    return kExitFailed;
  }

  const Form form = Options().json ? Form::Json : (request.csv ? Form::Csv : Form::Table);
  // The TX and RX columns follow only where an AV device is printed, so a 1.0 network's output
  // stays as it was.
  if (request.summary) {
    std::vector<HistorySummary> summaries;
    for (const HistorySummary& summary : SummariseHistory(store, since, until))
      if (!oneDevice || summary.device == device) summaries.push_back(summary);
    const bool avColumns =
        std::any_of(summaries.begin(), summaries.end(),
                    [](const HistorySummary& summary) { return summary.medianRxRate.has_value(); });
    if (form == Form::Csv)
      std::printf(
          "mac,name,availability,samples,cycles,medianRateMbps,p5RateMbps,worstHour,"
          "worstHourRateMbps%s\n",
          avColumns ? ",medianTxRateMbps,medianRxRateMbps" : "");
    if (form == Form::Table)
      std::printf("%-17s  %-31s  %8s  %8s  %8s  %s\n", "MAC address", "Name", "Present", "Median",
                  "P5", "Worst hour");
    for (const HistorySummary& summary : summaries) PrintSummary(form, summary, avColumns);
    return kExitSuccess;
  }
  const std::vector<MacAddress> devices =
      oneDevice ? std::vector<MacAddress>{device}
                : store.Devices(ResolutionForSpan(until - since), since, until);
  std::vector<DevicePoints> points;
  for (const MacAddress& each : devices)
    points.push_back({each, QueryDeviceHistory(store, each, since, until),
                      QueryDeviceAvRates(store, each, since, until)});
  const bool avColumns = std::any_of(points.begin(), points.end(),
                                     [](const DevicePoints& each) { return each.IsAv(); });
  if (form == Form::Csv)
    std::printf("time,mac,name,rateMbps,lowestMbps,highestMbps,fails,drops,samples%s\n",
                avColumns ? ",txRateMbps,rxRateMbps" : "");
  if (form == Form::Table)
    std::printf("  %-19s  %8s  %8s  %8s  %5s  %5s  %5s%s\n", "Time", "Mbps", "Low", "High", "Fails",
                "Drops", "Cycles", avColumns ? "        TX        RX" : "");
  for (const DevicePoints& each : points) PrintPoints(form, each, avColumns);
  return kExitSuccess;
}

namespace {

std::function<int()> DeclareHistory(CommandOptions& options) {
  auto request = std::make_shared<HistoryRequest>();
  options.Positional("DEVICE", request->device, "The device's MAC address or name", "MAC|NAME");
  options.Option("--since", request->since,
                 "From this time: a span back from now (30m, 24h, 7d, 2w) or a date and time "
                 "(2026-01-05T10:00, local; Z for UTC); default: 24h",
                 "WHEN");
  options.Option("--until", request->until, "Up to this time (default: now)", "WHEN");
  options.Flag("--csv", request->csv, "Print CSV with a header line");
  options.Flag("--summary", request->summary,
               "One line per device: share of cycles present, median and 5th percentile "
               "rate, worst hour");
  return [request] { return RunHistory(*request); };
}

}  // namespace

const Command kHistoryCommand{
    "history", "Print the recorded link history of a device, or of every device", DeclareHistory};

}  // namespace qs::cli
