// The commands of quillstream-cli as the command line knows them. Each command's file declares
// its subcommand's options next to its Run function; main adds the subcommands in the table's
// order, which is also their order in --help.
#pragma once

#include <functional>
#include <span>

namespace qs::cli {

class CommandOptions;

struct Command {
  const char* name;
  const char* description;
  // Declares the command's options; returns the function that runs the command once the command
  // line is parsed, reading the values the options were bound to.
  std::function<int()> (*declare)(CommandOptions& options);
};

extern const Command kScanCommand, kMonitorCommand, kReportCommand, kSetNetworkCommand,
    kVerifyCommand, kAddCommand, kRenameCommand, kDeleteCommand, kKeyCommand, kDoctorCommand,
    kHistoryCommand, kProfileCommand;

// Every command, in the order of --help.
std::span<const Command> Commands();

}  // namespace qs::cli
