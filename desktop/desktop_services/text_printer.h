// Prints a plain text where the user chooses in the system's print dialog, which opens on the
// default printer. Tests install a printer that records the text and answers as scripted, or a
// DialogTextPrinter whose dialog step answers without showing a dialog.
#pragma once

#include <QString>
#include <optional>

class QPrinter;
class QWidget;

namespace qs {

class TextPrinter {
 public:
  virtual ~TextPrinter() = default;
  // std::nullopt when the user cancelled; an empty text when the text went to the printer;
  // otherwise what went wrong, for the user. `parent` owns the print dialog.
  virtual std::optional<QString> Print(const QString& text, const QString& title,
                                       QWidget* parent) = 0;
};

// Qt's print support: the print dialog, then the text laid out in the fixed-pitch system font
// (tabs every eight characters) on the printer and with the options chosen there.
class DialogTextPrinter : public TextPrinter {
 public:
  std::optional<QString> Print(const QString& text, const QString& title, QWidget* parent) override;

 protected:
  // Shows the print dialog for `printer`, which starts on the default printer; false when the
  // user cancelled.
  virtual bool ChoosePrinter(QPrinter& printer, QWidget* parent);
};

// The printer in use; nullptr goes back to the print dialog.
void SetTextPrinter(TextPrinter* printer);
TextPrinter& Printer();

}  // namespace qs
