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
  // The chosen path, or an empty text when the user cancelled. The dialog opens in `folder`;
  // `filters` are name filters such as "All (*.*)", the first one selected; `defaultSuffix` is
  // added to a name without one. Replacing an existing file is confirmed by ChooseFileToWrite, not
  // here.
  virtual QString SaveFileName(QWidget* parent, const QString& folder, const QStringList& filters,
                               const QString& defaultSuffix) = 0;
};

// The chooser in use; nullptr goes back to the desktop's dialog.
void SetFileChooser(FileChooser* chooser);
FileChooser& Chooser();

// Asks where to write a file through Chooser(), starting in the user's Documents folder (the home
// folder when there is none), and, when a regular file of that name exists, whether to replace it
// ("<name> already exists.\nDo you want to replace it?"); anything else under the name (a symbolic
// link, a pipe, a device, a folder) is refused with a box naming the path. The path, or an empty
// text when the user cancelled, would not replace the file or the target was refused. Write it
// with WriteOutputFile.
QString ChooseFileToWrite(QWidget* parent, const QStringList& filters,
                          const QString& defaultSuffix);

}  // namespace qs
