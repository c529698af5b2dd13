/*
 * Sends each line or cell to the stream if there is one, otherwise to the list; with neither the
 * text is dropped.
 */
#include "diagnostics/report_sink.h"

namespace qs {

void AddReportLine(ReportSink& sink, const std::string& text) {
  if (sink.stream) {
    std::fputc('\n', sink.stream);
    std::fputs(text.c_str(), sink.stream);
  } else if (sink.list) {
    // Later cells go to the index returned here.
    sink.row = sink.list->InsertRow(sink.row, text);
  }
}

void AddReportCell(ReportSink& sink, const std::string& text) {
  if (sink.stream) {
    std::fputc('\t', sink.stream);
    std::fputs(text.c_str(), sink.stream);
  } else if (sink.list) {
    sink.list->SetCell(sink.row, sink.column, text);
    ++sink.column;
  }
}

}  // namespace qs
