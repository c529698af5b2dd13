#include "picture/clear_background.h"

#include <algorithm>
#include <vector>

namespace qs {

namespace {

// A pixel that blends the drawing into the background (the drawing's smoothed edge) keeps only
// the drawing's part: as opaque as the colour lies away from the background, towards black or
// white, with the background taken out of its colour.
QRgb WithoutBackground(QRgb pixel, QRgb background) {
  const int colour[3] = {qRed(pixel), qGreen(pixel), qBlue(pixel)};
  const int behind[3] = {qRed(background), qGreen(background), qBlue(background)};
  double alpha = 0.0;
  for (int i = 0; i < 3; ++i) {
    const int room = colour[i] < behind[i] ? behind[i] : 255 - behind[i];
    if (room > 0) alpha = std::max(alpha, std::abs(colour[i] - behind[i]) / double(room));
  }
  // Premultiplied: the colour less the part of the background that showed through.
  int part[3];
  for (int i = 0; i < 3; ++i)
    part[i] = std::clamp(static_cast<int>(colour[i] - behind[i] * (1.0 - alpha) + 0.5), 0, 255);
  return qRgba(part[0], part[1], part[2], static_cast<int>(alpha * 255.0 + 0.5));
}

}  // namespace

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
  // The drawing's outermost pixels, next to the cleared surround.
  auto cleared = [&](int x, int y) {
    return x >= 0 && y >= 0 && x < width && y < height &&
           seen[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
  };
  std::vector<QPoint> edge;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (!cleared(x, y) &&
          (cleared(x - 1, y) || cleared(x + 1, y) || cleared(x, y - 1) || cleared(x, y + 1)))
        edge.emplace_back(x, y);
  for (const QPoint& point : edge)
    image.setPixel(point, WithoutBackground(image.pixel(point), background));
  return image;
}

}  // namespace qs
