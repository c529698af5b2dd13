// quillstream-cli: the engine without a window. Scans and monitors the powerline network, writes
// the diagnostics report, sets the network, verifies and adds devices, renames and deletes them,
// derives keys, checks the setup and writes branding profiles, on real adapters through libpcap
// or on the simulated network. Message boxes become "caption: text" lines on standard error.
#include <CLI/CLI.hpp>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "cli/cli_notice.h"
#include "cli/command_options.h"
#include "cli/command_table.h"
#include "cli/exit_codes.h"
#include "cli/json_output.h"
#include "cli/session.h"
#include "diagnostics/trace_logs.h"
#include "frontend/user_paths.h"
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
                 "default: $QS_DATA_DIR, else $XDG_DATA_HOME/quillstream "
                 "(~/.local/share/quillstream), with simulated/ below it for --simulate")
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

  // Each command adds its own options to its subcommand and hands back the function that runs it.
  std::vector<std::pair<CLI::App*, std::function<int()>>> commands;
  for (const Command& command : Commands()) {
    CLI::App* subcommand = app.add_subcommand(command.name, command.description);
    CommandOptions declared(*subcommand);
    commands.emplace_back(subcommand, command.declare(declared));
  }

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
  // The program changes into the data folder; the user's paths mean the starting folder.
  qs::AnchorUserPaths(options);
  if (options.json && !OpenJsonChannel()) {
    std::fprintf(stderr, "quillstream-cli: cannot set up the JSON output: %s\n",
                 std::strerror(errno));
    return kExitFailed;
  }
  options.answer = yes ? PresetAnswer::Yes : (no ? PresetAnswer::No : PresetAnswer::Ask);
  CliNotice notice(options.answer);
  qs::SetUserNotice(&notice);

  int code = kExitUsage;
  for (const auto& [subcommand, run] : commands)
    if (*subcommand) code = run();
  qs::SetUserNotice(nullptr);
  return code;
}
