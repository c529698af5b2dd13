/*
 * Writes the given bytes to a uniquely named file in the runtime folder and ties its removal to
 * the owner object.
 */
#include "desktop/desktop_services/private_temp_file.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace qs {

QString KeepPrivateTempFile(QObject* owner, const QString& nameTemplate,
                            const QByteArray& contents) {
  const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (folder.isEmpty()) return {};
  auto* file = new QTemporaryFile(QDir(folder).filePath(nameTemplate), owner);
  // QTemporaryFile creates the file with mode 0600 and removes it when destroyed.
  if (!file->open() || file->write(contents) != contents.size() || !file->flush()) {
    delete file;
    return {};
  }
  // Closing leaves the file on disk for other programs; the object stays behind as the owner's
  // child.
  file->close();
  return file->fileName();
}

}  // namespace qs
