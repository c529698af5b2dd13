// Asks the user where to save a file. The desktop's own Save As dialog in the program; tests
// install one that answers from a script.
#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace qs {

class FileChooser {
 public:
  virtual ~FileChooser() = default;
  // The chosen path, or an empty text when the user cancelled. `filters` are name filters such as
  // "All (*.*)", the first one selected; `defaultSuffix` is added to a name without one. Replacing
  // an existing file is left to the caller to confirm.
  virtual QString SaveFileName(QWidget* parent, const QStringList& filters,
                               const QString& defaultSuffix) = 0;
};

// The chooser in use; nullptr goes back to the desktop's dialog.
void SetFileChooser(FileChooser* chooser);
FileChooser& Chooser();

}  // namespace qs
