// monitor: the scan cycle keeps running; the Main page is printed after every cycle until the
// cycle count is reached or Ctrl-C stops it. On a terminal each cycle redraws the page in place;
// piped, or as JSON, the pages follow one another, each line with its time and cycle. The database
// is saved on the way out. With
// --history every cycle is also recorded in the link history; with --metrics the measurements of
// every cycle are served to Prometheus; with --yield the adapters are handed to a copy that asks
// for them.
#include <cstdio>
#include <limits>
#include <memory>
#include <string>

#include "cli/command_options.h"
#include "cli/command_table.h"
#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "cli/json_output.h"
#include "cli/list_output.h"
#include "cli/monitor_screen.h"
#include "cli/session.h"
#include "engine/model/device_model.h"
#include "metrics/metrics_address.h"
#include "metrics/metrics_endpoint.h"

namespace qs::cli {

namespace {

// Starts the endpoint before any frame is sent, and says where it serves; false, after the
// message, when it cannot listen there.
bool StartMetrics(MetricsEndpoint& endpoint, const MetricsAddress& address) {
  std::string error;
  if (!endpoint.Start(address, error)) {
    std::fprintf(stderr, "quillstream-cli: %s\n", error.c_str());
    return false;
  }
  std::fprintf(stderr, "quillstream-cli: metrics at http://%s/metrics\n",
               MetricsAddressText(address, endpoint.Port()).c_str());
  return true;
}

}  // namespace

int RunMonitor(const MonitorOptions& options) {
  MetricsAddress address;
  std::unique_ptr<MetricsEndpoint> metrics;
  if (options.metrics) {
    std::string error;
    if (!ParseMetricsAddress(*options.metrics, options.metricsAnyAddress, address, error)) {
      std::fprintf(stderr, "quillstream-cli: --metrics: %s\n", error.c_str());
      return kExitUsage;
    }
    metrics = std::make_unique<MetricsEndpoint>();
  }
  MainPageSession session;
  if (options.recordHistory) session.RecordHistory();
  if (options.yield)
    session.AllowYielding([&metrics](bool away) {
      if (away && metrics) metrics->Withdraw();
    });
  const bool inPlace = !Options().json && MonitorScreen::Usable();
  const int code = session.Open(true, [&] {
    if (metrics != nullptr && !StartMetrics(*metrics, address)) return false;
    if (inPlace) MonitorScreen::ShowStarting();
    return true;
  });
  if (code >= 0) return code;
  // Monitoring is a request to keep scanning, whatever the profile's autoscan switch says.
  SetScanningEnabled(1);
  MonitorScreen screen;
  for (int cycle = 1;; ++cycle) {
    if (metrics) metrics->Publish();
    if (Options().json) {
      nlohmann::json object = MainPageJson();
      object["cycle"] = cycle;
      PrintJsonLine(object);
    } else if (inPlace) {
      screen.Draw(cycle);
    } else {
      PrintLoggedPage(cycle);
    }
    if (options.cycles > 0 && cycle >= options.cycles) break;
    if (!session.RunUntilCycleEnd()) break;
  }
  return session.EndCode() >= 0 ? session.EndCode() : kExitSuccess;
}

namespace {

std::function<int()> DeclareMonitor(CommandOptions& options) {
  struct Values {
    MonitorOptions options;
    std::string metricsAddress;
  };
  auto values = std::make_shared<Values>();
  options.Option("--cycles", values->options.cycles, "Stop after N cycles (default: until Ctrl-C)",
                 "N", IntRange{0, std::numeric_limits<int>::max()});
  options.Flag("--history", values->options.recordHistory,
               "Record every cycle in the link history (history.sqlite in the data folder)");
  const OptionHandle metrics = options.OptionWithOptionalValue(
      "--metrics", values->metricsAddress,
      "Serve the rates as Prometheus metrics at http://ADDRESS:PORT/metrics (default: " +
          std::string(kDefaultMetricsAddress) + "; loopback only)",
      "ADDRESS:PORT");
  options.FlagNeeding("--metrics-any-address", values->options.metricsAnyAddress,
                      "Let --metrics listen on an address that other computers reach", metrics);
  options.Flag("--yield", values->options.yield,
               "Hand the adapters over to the desktop program or a command that asks, and "
               "take them back when it ends");
  return [values, metrics] {
    // --metrics without ADDRESS:PORT serves at the default address.
    if (metrics.Given())
      values->options.metrics =
          values->metricsAddress.empty() ? kDefaultMetricsAddress : values->metricsAddress;
    return RunMonitor(values->options);
  };
}

}  // namespace

const Command kMonitorCommand{"monitor", "Keep scanning and list the devices after every cycle",
                              DeclareMonitor};

}  // namespace qs::cli
