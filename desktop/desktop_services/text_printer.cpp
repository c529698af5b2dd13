#include "desktop/desktop_services/text_printer.h"

#include <cups/cups.h>

#include <QDir>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPrinter>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QTextDocument>
#include <QTextOption>
#include <memory>

namespace qs {

namespace {

// Lays the text out with Qt's print support into a private PDF file and hands that to the default
// CUPS destination, which answers with a job number or the reason it refused the job.
class CupsTextPrinter : public TextPrinter {
 public:
  QString Print(const QString& text, const QString& title) override {
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr);
    if (dest == nullptr)
      return QStringLiteral(
          "No default printer is set up.\nChoose one in the system's printer settings and try "
          "again.");
    const std::unique_ptr<cups_dest_t, void (*)(cups_dest_t*)> owned(
        dest, [](cups_dest_t* d) { cupsFreeDests(1, d); });

    QTemporaryFile pdf(QDir(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation))
                           .filePath(QStringLiteral("quillstream-print-XXXXXX.pdf")));
    if (!pdf.open()) return QStringLiteral("The report could not be prepared for printing.");
    pdf.close();
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf.fileName());
    printer.setDocName(title);
    QTextDocument document;
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSize(9);
    document.setDefaultFont(font);
    QTextOption option = document.defaultTextOption();
    option.setTabStopDistance(QFontMetricsF(font).horizontalAdvance(QLatin1Char(' ')) * 8);
    document.setDefaultTextOption(option);
    document.setPlainText(text);
    document.print(&printer);

    const int job = cupsPrintFile(dest->name, pdf.fileName().toLocal8Bit().constData(),
                                  title.toUtf8().constData(), dest->num_options, dest->options);
    if (job == 0)
      return QStringLiteral("The printer %1 did not accept the report:\n%2")
          .arg(QString::fromUtf8(dest->name), QString::fromUtf8(cupsLastErrorString()));
    return {};
  }
};

TextPrinter* g_printer = nullptr;

}  // namespace

void SetTextPrinter(TextPrinter* printer) {
  g_printer = printer;
}

TextPrinter& Printer() {
  static CupsTextPrinter cups;
  return g_printer != nullptr ? *g_printer : cups;
}

}  // namespace qs
