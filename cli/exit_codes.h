// The exit codes of quillstream-cli.
#pragma once

namespace qs::cli {

constexpr int kExitSuccess = 0;
constexpr int kExitFailed = 1;         // the operation ran and failed, or was refused
constexpr int kExitUsage = 2;          // bad command line or input, unusable data folder
constexpr int kExitNoLocalDevice = 3;  // no local device answered

}  // namespace qs::cli
