// report: one scan cycle, then the diagnostics report to a file or standard output.
#include <unistd.h>

#include <cstdio>

#include "adapter/adapter_link.h"
#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "cli/session.h"
#include "diagnostics/report.h"
#include "platform/user_notice.h"

namespace qs::cli {

int RunReport(const std::string& outputPath) {
  MainPageSession session;
  const int code = session.Open();
  if (code == kExitNoLocalDevice) {
    // The report still lists the host's adapters, each without a local device.
    session.GoOnWithoutLocalDevice();
    OpenAllAdapters();
  } else if (code >= 0) {
    return code;
  }
  std::FILE* stream = outputPath.empty() || outputPath == "-" ? fdopen(dup(STDOUT_FILENO), "w")
                                                              : std::fopen(outputPath.c_str(), "w");
  if (stream == nullptr) {
    Notice().MessageBox(nullptr, "Unable to create a file.", "Problem Occurred", NoticeIcon::Error,
                        NoticeButtons::Ok);
    return kExitFailed;
  }
  std::fflush(stdout);
  WriteReportFile(stream);
  return kExitSuccess;
}

}  // namespace qs::cli
