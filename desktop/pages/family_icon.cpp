#include "desktop/pages/family_icon.h"

#include <QFont>
#include <QPainter>
#include <QPixmap>
#include <algorithm>

#include "page_models/device_rows.h"

namespace qs {

QIcon WithAvMark(const QIcon& base, int side) {
  QPixmap pixmap = base.pixmap(side, side);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  QFont font = painter.font();
  font.setBold(true);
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

QString FamilyDescription(int image) {
  switch (image) {
    case kImageAv:
      return QStringLiteral("HomePlug AV device");
    case kImageHighSpeed:
      return QStringLiteral("HomePlug 1.0 High Speed device");
    default:
      return QStringLiteral("HomePlug 1.0 device");
  }
}

QString AvRateDescription(const std::string& cell) {
  const size_t slash = cell.find('/');
  if (slash == std::string::npos) return {};
  return QStringLiteral("TX %1 Mbps, RX %2 Mbps")
      .arg(QString::fromStdString(cell.substr(0, slash)),
           QString::fromStdString(cell.substr(slash + 1)));
}

}  // namespace qs
