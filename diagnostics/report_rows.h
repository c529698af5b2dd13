// The Diagnostics page's two lists as rows of text, filled through the report's list mode on the
// engine thread and handed to the window in the pages' snapshot.
#pragma once

#include <string>
#include <vector>

#include "diagnostics/report_sink.h"

namespace qs {

// One list: rows of cells, column 0 first; a row has as many cells as were set in it.
class ReportRows : public ReportList {
 public:
  void DeleteAllRows() override;
  int InsertRow(int after, const std::string& text) override;
  void SetCell(int row, int column, const std::string& text) override;

  std::vector<std::vector<std::string>> rows;
};

struct DiagnosticsRows {
  ReportRows systemInformation;
  ReportRows remoteDeviceHistory;
};

// Both lists as the report's list mode fills them now.
DiagnosticsRows FillDiagnosticsRows();

}  // namespace qs
