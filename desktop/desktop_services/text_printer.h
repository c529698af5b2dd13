// Prints a plain text on the default printer. Qt's print support and CUPS in the program; tests
// install one that records the text and answers as scripted.
#pragma once

#include <QString>

namespace qs {

class TextPrinter {
 public:
  virtual ~TextPrinter() = default;
  // Empty when the printer accepted the job; otherwise what went wrong, for the user.
  virtual QString Print(const QString& text, const QString& title) = 0;
};

// The printer in use; nullptr goes back to the default printer.
void SetTextPrinter(TextPrinter* printer);
TextPrinter& Printer();

}  // namespace qs
