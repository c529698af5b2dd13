// Paths the user names on the command line mean what they mean where the user stands: the
// program changes into the data folder before it opens them, so relative ones are made absolute
// against the starting folder first.
#pragma once

#include <string>

#include "frontend/startup.h"

namespace qs {

// `path` made absolute against the current folder; an empty path stays empty.
std::string PathFromStartFolder(const std::string& path);

// Makes the capture file and a `--simulate` network file absolute; JSON text given to
// `--simulate` stays as it is. Call before PrepareDataFolder.
void AnchorUserPaths(StartupOptions& options);

}  // namespace qs
