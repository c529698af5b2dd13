// Private temporary files for helper programs to read: mode 0600, a unique name in the user's
// runtime folder, kept until their owner goes (the program's end), so that a helper started in
// the background can still read the file.
#pragma once

#include <QByteArray>
#include <QString>

class QObject;

namespace qs {

// Writes `contents` to a new private file named after `nameTemplate` (its "XXXXXX" part made
// unique) and returns its path; empty when it could not be written. The file is removed when
// `owner` is destroyed.
QString KeepPrivateTempFile(QObject* owner, const QString& nameTemplate,
                            const QByteArray& contents);

}  // namespace qs
