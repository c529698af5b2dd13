#include "picture/clear_background.h"

#include <vector>

namespace qs {

QImage ClearBackground(const QImage& picture) {
  if (picture.isNull()) return {};
  QImage image = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  const int width = image.width();
  const int height = image.height();
  const QRgb background = image.pixel(0, 0);
  if (image.pixel(width - 1, 0) != background || image.pixel(0, height - 1) != background ||
      image.pixel(width - 1, height - 1) != background)
    return image;
  // Flood fill from every edge pixel of the background colour, 4-connected.
  std::vector<bool> seen(static_cast<size_t>(width) * static_cast<size_t>(height), false);
  std::vector<QPoint> pending;
  auto visit = [&](int x, int y) {
    const size_t at = static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x);
    if (seen[at] || image.pixel(x, y) != background) return;
    seen[at] = true;
    pending.emplace_back(x, y);
  };
  for (int x = 0; x < width; ++x) {
    visit(x, 0);
    visit(x, height - 1);
  }
  for (int y = 0; y < height; ++y) {
    visit(0, y);
    visit(width - 1, y);
  }
  while (!pending.empty()) {
    const QPoint point = pending.back();
    pending.pop_back();
    image.setPixel(point, qRgba(0, 0, 0, 0));
    if (point.x() > 0) visit(point.x() - 1, point.y());
    if (point.x() + 1 < width) visit(point.x() + 1, point.y());
    if (point.y() > 0) visit(point.x(), point.y() - 1);
    if (point.y() + 1 < height) visit(point.x(), point.y() + 1);
  }
  return image;
}

}  // namespace qs
