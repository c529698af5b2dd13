// quillstream-cli: the engine without a window. Scans and monitors the powerline network, writes
// the diagnostics report, sets the network, verifies and adds devices, renames and deletes them,
// derives keys, checks the setup and writes branding profiles, on real adapters through libpcap
// or on the simulated network. Message boxes become "caption: text" lines on standard error.
#include <CLI/CLI.hpp>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "cli/cli_notice.h"
#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "cli/json_output.h"
#include "cli/session.h"
#include "diagnostics/trace_logs.h"
#include "frontend/user_paths.h"
#include "metrics/metrics_address.h"
#include "page_models/device_list.h"
#include "platform/user_notice.h"

int main(int argc, char** argv) {
  using namespace qs::cli;
  // The engine reports its trace events and a restart without a local device upward.
  qs::ConnectTraceLogs();
  qs::ConnectDeviceList();
  GlobalOptions& options = Options();
  CLI::App app{
      "Quillstream: monitors a HomePlug 1.0 powerline network and makes it private.\n"
      "Exit codes: 0 success, 1 the operation failed, 2 usage, 3 no local device."};
  app.require_subcommand(1);
  app.fallthrough();
  app.set_version_flag("--version", "quillstream-cli " QS_VERSION);

  CLI::Option* simulate =
      app.add_option("--simulate", options.simulateArgument,
                     "Run on the simulated powerline network: the built-in one, or NETWORK given "
                     "as a JSON file or JSON text")
          ->expected(0, 1)
          ->type_name("NETWORK");
  app.add_option(
         "--interface", options.interfaces,
         "Use this Ethernet interface (repeatable); default: every physical wired one that is up")
      ->type_name("IF")
      ->expected(1)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  app.add_option("--data-dir", options.dataDir,
                 "Keep the database and read the profile files in DIR (created when missing); "
                 "default: the current folder")
      ->type_name("DIR");
  app.add_option("--capture", options.capturePath,
                 "Write every frame sent and received to FILE (pcap, for Wireshark); keys are "
                 "blanked out")
      ->type_name("FILE");
  app.add_flag("--capture-keys", options.captureKeys,
               "Keep the key bytes in the --capture file (it then holds secrets)");
  app.add_flag("--json", options.json,
               "Print data as JSON, one object per line; standard output then carries nothing "
               "else");
  bool yes = false;
  bool no = false;
  CLI::Option* yesOption = app.add_flag("--yes", yes, "Answer every question with yes");
  app.add_flag("--no", no, "Answer every question with no")->excludes(yesOption);
  app.add_option("--scan-period", options.scanPeriod,
                 "Scan pacing in timer ticks (a tick is TICKS*10/7 ms); default: the profile's, "
                 "30")
      ->type_name("TICKS")
      ->check(CLI::Range(1, 32767));

  CLI::App* scan = app.add_subcommand("scan", "Run one scan cycle and list the devices");
  MonitorOptions monitorOptions;
  CLI::App* monitor =
      app.add_subcommand("monitor", "Keep scanning and list the devices after every cycle");
  monitor
      ->add_option("--cycles", monitorOptions.cycles, "Stop after N cycles (default: until Ctrl-C)")
      ->type_name("N")
      ->check(CLI::Range(0, std::numeric_limits<int>::max()));
  monitor->add_flag("--history", monitorOptions.recordHistory,
                    "Record every cycle in the link history (history.sqlite in the data folder)");
  std::string metricsAddress;
  CLI::Option* metrics =
      monitor
          ->add_option("--metrics", metricsAddress,
                       "Serve the rates as Prometheus metrics at http://ADDRESS:PORT/metrics "
                       "(default: " +
                           std::string(qs::kDefaultMetricsAddress) + "; loopback only)")
          ->expected(0, 1)
          ->type_name("ADDRESS:PORT");
  monitor
      ->add_flag("--metrics-any-address", monitorOptions.metricsAnyAddress,
                 "Let --metrics listen on an address that other computers reach")
      ->needs(metrics);
  monitor->add_flag("--yield", monitorOptions.yield,
                    "Hand the adapters over to the desktop program or a command that asks, and "
                    "take them back when it ends");
  std::string reportFile;
  CLI::App* report = app.add_subcommand("report", "Write the diagnostics report");
  report->add_option("-o,--output", reportFile, "Write it to FILE (default: standard output)")
      ->type_name("FILE");
  bool all = false;
  bool publicName = false;
  CLI::App* setNetwork = app.add_subcommand(
      "set-network",
      "Put the local device (or, with --all, every device whose password is known) on the "
      "network of a name read from standard input");
  setNetwork->add_flag("--all", all,
                       "Every device whose password has been entered, then the "
                       "local device");
  setNetwork->add_flag("--public", publicName,
                       "Use the public network name instead of reading one");
  std::string mac;
  std::string name;
  CLI::App* verify = app.add_subcommand(
      "verify", "Check the device password (read from standard input) of a listed device");
  verify->add_option("MAC", mac, "The device's MAC address")->required();
  CLI::App* add = app.add_subcommand(
      "add", "Find a device by its password (read from standard input) and add it as NAME");
  add->add_option("NAME", name, "Name for the new device")->required();
  CLI::App* rename = app.add_subcommand("rename", "Rename a device");
  rename->add_option("MAC", mac, "The device's MAC address")->required();
  rename->add_option("NAME", name, "The new name")->required();
  CLI::App* remove = app.add_subcommand("delete", "Delete a device from the database");
  remove->add_option("MAC", mac, "The device's MAC address")->required();
  CLI::App* key = app.add_subcommand("key", "Print the key of a password read from standard input");
  CLI::App* doctor = app.add_subcommand("doctor", "Check why no device is found");
  HistoryRequest historyRequest;
  CLI::App* history = app.add_subcommand(
      "history", "Print the recorded link history of a device, or of every device");
  history->add_option("DEVICE", historyRequest.device, "The device's MAC address or name")
      ->type_name("MAC|NAME");
  history
      ->add_option("--since", historyRequest.since,
                   "From this time: a span back from now (30m, 24h, 7d, 2w) or a date and time "
                   "(2026-01-05T10:00, local; Z for UTC); default: 24h")
      ->type_name("WHEN");
  history->add_option("--until", historyRequest.until, "Up to this time (default: now)")
      ->type_name("WHEN");
  history->add_flag("--csv", historyRequest.csv, "Print CSV with a header line");
  history->add_flag("--summary", historyRequest.summary,
                    "One line per device: share of cycles present, median and 5th percentile "
                    "rate, worst hour");
  ProfileChanges profileChanges;
  CLI::App* profile = app.add_subcommand(
      "profile",
      "Write a branding profile (OEMPrefs.dat) with the fields given, the others kept from the "
      "data folder's profile");
  profile
      ->add_option("-o,--output", profileChanges.output,
                   "Write it to FILE (default: OEMPrefs.dat in the data folder)")
      ->type_name("FILE");
  profile->add_flag("--defaults", profileChanges.defaults,
                    "Start from the built-in defaults instead of the data folder's profile");
  profile
      ->add_option("--product-name", profileChanges.productName,
                   "Product name: window title, database name (at most 63 characters)")
      ->type_name("TEXT");
  profile
      ->add_option("--notice", profileChanges.noticeText,
                   "Notice line of the About page and the report (at most 79 characters)")
      ->type_name("TEXT");
  profile
      ->add_option("--web-address", profileChanges.webAddress,
                   "Web address (at most 63 characters)")
      ->type_name("TEXT");
  profile
      ->add_option("--vendor-name", profileChanges.vendorName,
                   "Vendor name (at most 23 characters)")
      ->type_name("TEXT");
  profile
      ->add_option("--vendor-prefix", profileChanges.vendorPrefix,
                   "Vendor prefix of the devices, as XX:XX:XX")
      ->type_name("OUI");
  profile
      ->add_option("--diagnostics-level", profileChanges.diagnosticsLevel,
                   "0 hides the Diagnostics page; 1 shows it; 2 and above add the statistics")
      ->type_name("N")
      ->check(CLI::Range(0, 32767));
  profile
      ->add_option("--scan-period", profileChanges.scanPeriod,
                   "Scan pacing in timer ticks (a tick is TICKS*10/7 ms)")
      ->type_name("TICKS")
      ->check(CLI::Range(1, 32767));
  profile->add_option("--autoscan", profileChanges.autoScan, "1 scans on its own, 0 on request")
      ->type_name("0|1")
      ->check(CLI::Range(0, 1));
  profile
      ->add_option("--twelve-hour-clock", profileChanges.twelveHourClock,
                   "1 shows times as 02:35 PM, 0 as 14:35")
      ->type_name("0|1")
      ->check(CLI::Range(0, 1));
  profile
      ->add_option("--quality-style", profileChanges.qualityStyle,
                   "Link quality grade style, 1 to 5 (see the man page)")
      ->type_name("N")
      ->check(CLI::Range(0, 32767));
  profile
      ->add_option("--icon-size", profileChanges.iconSize,
                   "Device icon size in dialog units; 0 shows no icons and a grid")
      ->type_name("N")
      ->check(CLI::Range(0, 32767));
  profile
      ->add_option("--text-colour", profileChanges.listTextColor,
                   "Device list text: 0 black, 1 green, 2 blue, 3 red, 4 grey, or 0x00BBGGRR")
      ->type_name("N")
      ->check(CLI::Range(0, 0x00FFFFFF));
  profile
      ->add_option("--rate-column", profileChanges.showRateColumn,
                   "1 shows the rate column of the device list, 0 hides it")
      ->type_name("0|1")
      ->check(CLI::Range(0, 1));
  profile
      ->add_option("--quality-column", profileChanges.showQualityColumn,
                   "1 shows the quality column of the device list, 0 hides it")
      ->type_name("0|1")
      ->check(CLI::Range(0, 1));

  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForAllHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForVersion& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    const std::vector<std::string> rest = app.remaining();
    if (rest.empty()) {
      app.exit(e);
      return kExitUsage;
    }
    const bool command = app.get_subcommands().empty() && rest.front().rfind("-", 0) != 0;
    std::fprintf(stderr,
                 "quillstream-cli: %s \"%s\"\nRun with --help for the commands and options.\n",
                 command ? "unknown command" : "unexpected argument", rest.front().c_str());
    return kExitUsage;
  }
  options.simulate = simulate->count() > 0;
  if (metrics->count() > 0)
    monitorOptions.metrics = metricsAddress.empty() ? qs::kDefaultMetricsAddress : metricsAddress;
  // The program changes into the data folder; the user's paths mean the starting folder.
  qs::AnchorUserPaths(options);
  if (reportFile != "-") reportFile = qs::PathFromStartFolder(reportFile);
  profileChanges.output = qs::PathFromStartFolder(profileChanges.output);
  if (options.json && !OpenJsonChannel()) {
    std::fprintf(stderr, "quillstream-cli: cannot set up the JSON output: %s\n",
                 std::strerror(errno));
    return kExitFailed;
  }
  options.answer = yes ? PresetAnswer::Yes : (no ? PresetAnswer::No : PresetAnswer::Ask);
  CliNotice notice(options.answer);
  qs::SetUserNotice(&notice);

  int code = kExitUsage;
  if (*scan) code = RunScan();
  if (*monitor) code = RunMonitor(monitorOptions);
  if (*report) code = RunReport(reportFile);
  if (*setNetwork) code = RunSetNetwork(all, publicName);
  if (*verify) code = RunVerify(mac);
  if (*add) code = RunAdd(name);
  if (*rename) code = RunRename(mac, name);
  if (*remove) code = RunDelete(mac);
  if (*key) code = RunKey();
  if (*doctor) code = RunDoctor();
  if (*history) code = RunHistory(historyRequest);
  if (*profile) code = RunProfile(profileChanges);
  qs::SetUserNotice(nullptr);
  return code;
}
