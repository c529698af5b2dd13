/*
 * Prints plain text through Qt: the user picks a printer, a QTextDocument lays the text out, and
 * the printer's state afterwards tells failure from success. Printer() gives the installed printer
 * or, without one, a shared dialog printer.
 */
#include "desktop/desktop_services/text_printer.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTextDocument>
#include <QTextOption>

namespace qs {

namespace {
TextPrinter* g_printer = nullptr;
}  // namespace

std::optional<QString> DialogTextPrinter::Print(const QString& text, const QString& title,
                                                QWidget* parent) {
  QPrinter printer(QPrinterInfo::defaultPrinter(), QPrinter::HighResolution);
  printer.setDocName(title);
  if (!ChoosePrinter(printer, parent)) return std::nullopt;

  QTextDocument document;
  QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  font.setPointSize(9);
  document.setDefaultFont(font);
  QTextOption option = document.defaultTextOption();
  // Qt takes tab stops as a distance: with a space 7 units wide they fall every 56 units, which
  // matches eight characters because the font is fixed-pitch.
  option.setTabStopDistance(QFontMetricsF(font).horizontalAdvance(QLatin1Char(' ')) * 8);
  document.setDefaultTextOption(option);
  document.setPlainText(text);
  document.print(&printer);
  if (printer.printerState() == QPrinter::Error) {
    // When the output goes to a file, the message names that file instead of the printer.
    const QString where =
        printer.outputFileName().isEmpty() ? printer.printerName() : printer.outputFileName();
    return QStringLiteral("The report could not be printed on %1.").arg(where);
  }
  return QString();
}

bool DialogTextPrinter::ChoosePrinter(QPrinter& printer, QWidget* parent) {
  QPrintDialog dialog(&printer, parent);
  dialog.setWindowTitle(QStringLiteral("Print Report"));
  return dialog.exec() == QDialog::Accepted;
}

// The pointer is not owned, so the printer must outlive its use here.
void SetTextPrinter(TextPrinter* printer) {
  g_printer = printer;
}

TextPrinter& Printer() {
  static DialogTextPrinter dialog;
  return g_printer != nullptr ? *g_printer : dialog;
}

}  // namespace qs
