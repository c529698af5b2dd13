#include "diagnostics/report_text.h"

#include <cstdio>
#include <cstdlib>

#include "diagnostics/report.h"

namespace qs {

std::string ReportFileText() {
  char* buffer = nullptr;
  size_t size = 0;
  std::FILE* stream = open_memstream(&buffer, &size);
  if (stream == nullptr) return {};
  // Closing the stream settles buffer and size.
  std::string text = WriteReportFile(stream) ? std::string(buffer, size) : std::string();
  std::free(buffer);
  return text;
}

}  // namespace qs
