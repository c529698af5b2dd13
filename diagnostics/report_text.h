// The report file as text in memory, for the Diagnostics page's save, print and e-mail actions:
// the same bytes WriteReportFile writes to a file.
#pragma once

#include <string>

namespace qs {

// The header stamped with the current time, then the body; empty when no memory stream could be
// opened or written.
std::string ReportFileText();

}  // namespace qs
