/*
 * Stores each choice under its own key, with every getter and setter going through Read and Write.
 * Nothing is cached here: each call opens the settings anew, and a key never written yields the
 * default its getter passes.
 */
#include "desktop/pages/view_settings.h"

#include <QSettings>

namespace qs {

namespace {

// Changing one of these names or keys leaves the stored values behind, and the defaults show
// again.
const char* const kOrganisation = "quillstream";
const char* const kProgram = "quillstream";
const char* const kRateTrendKey = "mainPage/rateTrend";
const char* const kSheetSizeKey = "window/size";
const char* const kNotificationsKey = "notifications/on";
const char* const kAlertRateKey = "notifications/rateUnderMbps";

QVariant Read(const char* key, const QVariant& fallback) {
  const QSettings settings(QString::fromLatin1(kOrganisation), QString::fromLatin1(kProgram));
  return settings.value(QString::fromLatin1(key), fallback);
}

void Write(const char* key, const QVariant& value) {
  QSettings settings(QString::fromLatin1(kOrganisation), QString::fromLatin1(kProgram));
  settings.setValue(QString::fromLatin1(key), value);
}

}  // namespace

bool RateTrendShown() {
  return Read(kRateTrendKey, false).toBool();
}

void SetRateTrendShown(bool shown) {
  Write(kRateTrendKey, shown);
}

bool NotificationsOn() {
  return Read(kNotificationsKey, false).toBool();
}

void SetNotificationsOn(bool on) {
  Write(kNotificationsKey, on);
}

int AlertRateMbps() {
  // A stored value that is not a number also becomes 0, which means no alert.
  return Read(kAlertRateKey, 0).toInt();
}

void SetAlertRateMbps(int mbps) {
  Write(kAlertRateKey, mbps);
}

QSize SheetSize() {
  // A default QSize is -1 by -1, which counts as empty.
  return Read(kSheetSizeKey, QSize()).toSize();
}

void SetSheetSize(QSize size) {
  Write(kSheetSizeKey, size);
}

}  // namespace qs
