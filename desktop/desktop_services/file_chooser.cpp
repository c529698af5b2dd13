/*
 * Asks the user for a save path and checks it before handing it back. ChooseFileToWrite takes the
 * path from the installed chooser, or from the Qt dialog when none is set, and lets
 * CheckOutputTarget decide what follows. A missing target is accepted as it is, a refused one is
 * reported, and a regular file needs the user's consent.
 */
#include "desktop/desktop_services/file_chooser.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

#include "desktop/text/latin1_text.h"
#include "platform/safe_file.h"
#include "platform/user_notice.h"

namespace qs {

namespace {

class DialogFileChooser : public FileChooser {
 public:
  QString SaveFileName(QWidget* parent, const QString& folder, const QStringList& filters,
                       const QString& defaultSuffix) override {
    QFileDialog dialog(parent);
    dialog.setDirectory(folder);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(filters);
    dialog.setDefaultSuffix(defaultSuffix);
    // ChooseFileToWrite asks about replacing a file; without this option the user would be asked
    // twice.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().first();
  }
};

// Not owned: an installed chooser must stay alive until it is replaced or reset.
FileChooser* g_chooser = nullptr;

QString DocumentsFolder() {
  const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  // The location can be configured without the folder existing, hence the test on disk.
  return !documents.isEmpty() && QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

}  // namespace

void SetFileChooser(FileChooser* chooser) {
  g_chooser = chooser;
}

FileChooser& Chooser() {
  static DialogFileChooser dialog;
  return g_chooser != nullptr ? *g_chooser : dialog;
}

QString ChooseFileToWrite(QWidget* parent, const QStringList& filters,
                          const QString& defaultSuffix) {
  const QString path = Chooser().SaveFileName(parent, DocumentsFolder(), filters, defaultSuffix);
  if (path.isEmpty()) return path;
  std::string reason;
  switch (CheckOutputTarget(QFile::encodeName(path).toStdString(), reason)) {
    case OutputTarget::Missing:
      return path;
    case OutputTarget::Refused:
      Notice().MessageBox(parent,
                          "The file " + MessageText(path) + " cannot be written: " + reason + ".",
                          "Problem Occurred", NoticeIcon::Error, NoticeButtons::Ok);
      return {};
    case OutputTarget::RegularFile:
      break;
  }
  const NoticeAnswer answer = Notice().MessageBox(
      parent,
      MessageText(QFileInfo(path).fileName()) + " already exists.\nDo you want to replace it?",
      "Attention!", NoticeIcon::Warning, NoticeButtons::YesNo);
  // Any answer other than Yes counts as a refusal and gives the same empty text as a cancelled
  // dialog.
  return answer == NoticeAnswer::Yes ? path : QString();
}

}  // namespace qs
