/*
 * Draws the "AV" mark onto a device icon and turns a device's family, speed class and rates into
 * an icon number and words. FamilyImage and FamilyDescription test the AV family first, so
 * highSpeed has no effect for such a device.
 */
#include "desktop/pages/family_icon.h"

#include <QFont>
#include <QPainter>
#include <QPixmap>
#include <algorithm>

namespace qs {

QIcon WithAvMark(const QIcon& base, int side) {
  QPixmap pixmap = base.pixmap(side, side);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  QFont font = painter.font();
  font.setBold(true);
  // Five twelfths of the side: 32 pixels give a 13 pixel font. Tiny icons stop at 6.
  font.setPixelSize(std::max(side * 5 / 12, 6));
  painter.setFont(font);
  const QString mark = QStringLiteral("AV");
  const QFontMetrics metrics(font);
  const int width = metrics.horizontalAdvance(mark) + 2;
  const int height = metrics.height();
  const QRect box(side - width, side - height, width, height);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0, 70, 160));
  painter.drawRoundedRect(box, 2, 2);
  painter.setPen(Qt::white);
  painter.drawText(box, Qt::AlignCenter, mark);
  return QIcon(pixmap);
}

int FamilyImage(DeviceFamily family, bool highSpeed) {
  if (family == DeviceFamily::HomePlugAv) return 2;
  return highSpeed ? 1 : 0;
}

QString FamilyDescription(DeviceFamily family, bool highSpeed) {
  if (family == DeviceFamily::HomePlugAv) return QStringLiteral("HomePlug AV device");
  return highSpeed ? QStringLiteral("HomePlug 1.0 High Speed device")
                   : QStringLiteral("HomePlug 1.0 device");
}

QString AvRateDescription(double txMbps, double rxMbps) {
  const auto whole = [](double mbps) {
    // Exactly 0.0 stands for a rate not known; 0.4 is a rate and reads "0".
    return mbps == 0.0 ? QStringLiteral("?") : QString::number(mbps, 'f', 0);
  };
  return QStringLiteral("TX %1 Mbps, RX %2 Mbps").arg(whole(txMbps), whole(rxMbps));
}

}  // namespace qs
