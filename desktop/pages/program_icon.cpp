/*
 * Draws the built-in SVG picture onto a transparent square image and wraps it as an icon; a
 * picture that cannot be loaded gives a null icon.
 */
#include "desktop/pages/program_icon.h"

#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

namespace qs {

QIcon ProgramIcon(int side) {
  if (side <= 0) return {};
  QSvgRenderer renderer(QStringLiteral(":/quillstream/quillstream.svg"));
  if (!renderer.isValid()) return {};
  QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  renderer.render(&painter);
  // Painting must end before the image is converted.
  painter.end();
  return QIcon(QPixmap::fromImage(image));
}

}  // namespace qs
