// Where the diagnostics report goes, line by line: a text stream (the report file) or the two
// lists of the Diagnostics page, which the page provides through ReportList.
#pragma once

#include <cstdio>
#include <string>

namespace qs {

// One list view of the Diagnostics page: rows of text cells, column 0 first.
class ReportList {
 public:
  virtual ~ReportList() = default;
  virtual void DeleteAllRows() = 0;
  // Inserts a row behind row `after` (-1: as the first row) with `text` in column 0 and returns
  // the index the list gives the new row.
  virtual int InsertRow(int after, const std::string& text) = 0;
  virtual void SetCell(int row, int column, const std::string& text) = 0;
};

// The Diagnostics page's two lists: the host section one line per row, the device table one
// device per row.
struct ReportLists {
  ReportList* systemInformationList = nullptr;
  ReportList* remoteDeviceHistoryList = nullptr;
};

// With a stream the sink is in file mode, otherwise in list mode.
struct ReportSink {
  std::FILE* stream = nullptr;
  ReportList* list = nullptr;
  int row = -1;    // row last inserted into the list, -1 before the first
  int column = 0;  // list column the next cell fills
};

// Starts a new line: "\n" and the text in file mode; a new row behind the last one in list mode.
void AddReportLine(ReportSink& sink, const std::string& text);
// Adds a cell to the current line: "\t" and the text in file mode; the current row's column
// `column` in list mode, after which `column` moves on by one.
void AddReportCell(ReportSink& sink, const std::string& text);

}  // namespace qs
