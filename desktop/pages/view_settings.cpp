#include "desktop/pages/view_settings.h"

#include <QSettings>

namespace qs {

namespace {

const char* const kOrganisation = "quillstream";
const char* const kProgram = "quillstream";
const char* const kRateTrendKey = "mainPage/rateTrend";

}  // namespace

bool RateTrendShown() {
  const QSettings settings(QString::fromLatin1(kOrganisation), QString::fromLatin1(kProgram));
  return settings.value(QString::fromLatin1(kRateTrendKey), false).toBool();
}

void SetRateTrendShown(bool shown) {
  QSettings settings(QString::fromLatin1(kOrganisation), QString::fromLatin1(kProgram));
  settings.setValue(QString::fromLatin1(kRateTrendKey), shown);
}

}  // namespace qs
