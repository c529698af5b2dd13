/*
 * Keeps the report's lists as plain rows in memory, so FillDiagnosticsRows can run list mode
 * without a window.
 */
#include "diagnostics/report_rows.h"

#include <algorithm>

#include "diagnostics/report.h"

namespace qs {

void ReportRows::DeleteAllRows() {
  rows.clear();
}

int ReportRows::InsertRow(int after, const std::string& text) {
  // An `after` beyond the end appends: 9 with three rows gives index 3.
  const int at = std::clamp(after + 1, 0, static_cast<int>(rows.size()));
  rows.insert(rows.begin() + at, std::vector<std::string>{text});
  return at;
}

void ReportRows::SetCell(int row, int column, const std::string& text) {
  if (row < 0 || row >= static_cast<int>(rows.size()) || column < 0) return;
  std::vector<std::string>& cells = rows[static_cast<size_t>(row)];
  // Columns skipped on the way become empty cells.
  if (cells.size() <= static_cast<size_t>(column)) cells.resize(static_cast<size_t>(column) + 1);
  cells[static_cast<size_t>(column)] = text;
}

DiagnosticsRows FillDiagnosticsRows() {
  DiagnosticsRows rows;
  const ReportLists lists{&rows.systemInformation, &rows.remoteDeviceHistory};
  WriteReportBody(&lists, nullptr);
  return rows;
}

}  // namespace qs
