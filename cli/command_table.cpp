// The table of commands: each entry is defined in its command's file.
#include "cli/command_table.h"

namespace qs::cli {

std::span<const Command> Commands() {
  static const Command kCommands[] = {kScanCommand,       kMonitorCommand, kReportCommand,
                                      kSetNetworkCommand, kVerifyCommand,  kAddCommand,
                                      kRenameCommand,     kDeleteCommand,  kKeyCommand,
                                      kDoctorCommand,     kHistoryCommand, kProfileCommand};
  return kCommands;
}

}  // namespace qs::cli
