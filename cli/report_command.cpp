// report: one scan cycle, then the diagnostics report to a file or standard output. With --json
// the report comes as the text of one JSON object, or the object names the file written.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "adapter/adapter_link.h"
#include "cli/command_options.h"
#include "cli/command_table.h"
#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "cli/json_output.h"
#include "cli/session.h"
#include "cli/typed_text.h"
#include "diagnostics/report.h"
#include "diagnostics/report_text.h"
#include "frontend/user_paths.h"
#include "platform/safe_file.h"
#include "platform/user_notice.h"
#include "protocol/stored_text.h"

namespace qs::cli {

namespace {

void CannotCreate() {
  Notice().MessageBox(nullptr, "Unable to create a file.", "Problem Occurred", NoticeIcon::Error,
                      NoticeButtons::Ok);
}

void CannotWrite(const std::string& path, const std::string& reason) {
  std::fprintf(stderr, "quillstream-cli: cannot write %s: %s.\n", path.c_str(), reason.c_str());
}

void NotWrittenCompletely(const std::string& where, const std::string& reason) {
  std::fprintf(stderr, "quillstream-cli: the report could not be written completely to %s: %s\n",
               where.c_str(), reason.c_str());
}

}  // namespace

int RunReport(const std::string& outputPath) {
  const bool toStandardOutput = outputPath.empty() || outputPath == "-";
  std::string reason;
  // A target that would be refused is named before any adapter is opened.
  if (!toStandardOutput && CheckOutputTarget(outputPath, reason) == OutputTarget::Refused) {
    CannotWrite(outputPath, reason);
    return kExitFailed;
  }
  MainPageSession session;
  const int code = session.Open();
  if (code == kExitNoLocalDevice) {
    // The report still lists the host's adapters, each without a local device.
    session.GoOnWithoutLocalDevice();
    OpenAllAdapters();
  } else if (code >= 0) {
    return code;
  }
  if (toStandardOutput) {
    const std::string text = ReportFileText();
    if (text.empty()) {
      CannotCreate();
      return kExitFailed;
    }
    if (Options().json) {
      PrintJsonLine({{"report", JsonText(text)}});
      return kExitSuccess;
    }
    // A terminal or a pipe reads UTF-8; the file form keeps the stored Latin-1 bytes.
    const std::string shown = Utf8FromStored(text, ControlCharacters::EscapedButLayout);
    if (std::fwrite(shown.data(), 1, shown.size(), stdout) != shown.size() ||
        std::fflush(stdout) != 0) {
      NotWrittenCompletely("standard output", std::strerror(errno));
      return kExitFailed;
    }
    return kExitSuccess;
  }
  const std::string text = ReportFileText();
  if (text.empty()) {
    CannotCreate();
    return kExitFailed;
  }
  switch (WriteOutputFile(outputPath, text, reason)) {
    case OutputOutcome::Written:
      break;
    case OutputOutcome::Refused:
      CannotWrite(outputPath, reason);
      return kExitFailed;
    case OutputOutcome::NotCreated:
      CannotCreate();
      return kExitFailed;
    case OutputOutcome::NotWritten:
      NotWrittenCompletely(outputPath, reason);
      return kExitFailed;
  }
  if (Options().json) PrintJsonLine({{"file", outputPath}});
  return kExitSuccess;
}

namespace {

std::function<int()> DeclareReport(CommandOptions& options) {
  auto outputPath = std::make_shared<std::string>();
  options.Option("-o,--output", *outputPath, "Write it to FILE (default: standard output)", "FILE");
  return [outputPath] {
    // FILE means the starting folder, which the session leaves for the data folder; "-" and no
    // FILE are standard output.
    if (*outputPath != "-") *outputPath = PathFromStartFolder(*outputPath);
    return RunReport(*outputPath);
  };
}

}  // namespace

const Command kReportCommand{"report", "Write the diagnostics report", DeclareReport};

}  // namespace qs::cli
