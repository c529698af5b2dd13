#include "desktop/pages/view_settings.h"

#include <QSettings>

namespace qs {

namespace {

const char* const kOrganisation = "quillstream";
const char* const kProgram = "quillstream";
const char* const kRateTrendKey = "mainPage/rateTrend";
const char* const kSheetSizeKey = "window/size";

}  // namespace

bool RateTrendShown() {
  const QSettings settings(QString::fromLatin1(kOrganisation), QString::fromLatin1(kProgram));
  return settings.value(QString::fromLatin1(kRateTrendKey), false).toBool();
}

void SetRateTrendShown(bool shown) {
  QSettings settings(QString::fromLatin1(kOrganisation), QString::fromLatin1(kProgram));
  settings.setValue(QString::fromLatin1(kRateTrendKey), shown);
}

QSize SheetSize() {
  const QSettings settings(QString::fromLatin1(kOrganisation), QString::fromLatin1(kProgram));
  return settings.value(QString::fromLatin1(kSheetSizeKey)).toSize();
}

void SetSheetSize(QSize size) {
  QSettings settings(QString::fromLatin1(kOrganisation), QString::fromLatin1(kProgram));
  settings.setValue(QString::fromLatin1(kSheetSizeKey), size);
}

}  // namespace qs
