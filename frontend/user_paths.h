// Where the programs keep their data, and paths the user names on the command line. Those mean
// what they mean where the user stands: the program changes into the data folder before it opens
// them, so relative ones are made absolute against the starting folder first.
#pragma once

#include <string>

#include "frontend/startup.h"

namespace qs {

// `path` made absolute against the current folder; an empty path stays empty.
std::string PathFromStartFolder(const std::string& path);

// Makes the capture file and a `--simulate` network file absolute; JSON text given to
// `--simulate` stays as it is. Call before PrepareDataFolder.
void AnchorUserPaths(StartupOptions& options);

// The data folder the options choose, absolute: `--data-dir`; else the default folder,
// $QS_DATA_DIR when set, else $XDG_DATA_HOME/quillstream (~/.local/share/quillstream when that
// is unset or not absolute; the home folder from the user database when $HOME is unset), with
// "simulated" below it for `--simulate`, so the simulated network never shares the database of
// the real adapters. Empty when no home folder is known.
std::string ChosenDataFolder(const StartupOptions& options);

}  // namespace qs
