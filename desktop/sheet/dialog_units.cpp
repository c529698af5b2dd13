/*
 * Measures the font once in the constructor, and each later conversion scales by those two base
 * sizes and rounds to the nearest pixel.
 */
#include "desktop/sheet/dialog_units.h"

#include <QFontMetricsF>
#include <cmath>

namespace qs {

namespace {
constexpr double kTemplateBaseX = 6.0;
constexpr double kTemplateBaseY = 13.0;
}  // namespace

DialogUnits::DialogUnits(const QFont& font) {
  const QFontMetricsF metrics(font);
  const QString alphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  baseX_ = metrics.horizontalAdvance(alphabet) / 52.0;
  baseY_ = metrics.height();
}

int DialogUnits::X(int dlu) const {
  return static_cast<int>(std::lround(dlu * baseX_ / 4.0));
}

int DialogUnits::Y(int dlu) const {
  return static_cast<int>(std::lround(dlu * baseY_ / 8.0));
}

// Both edges are converted and then subtracted, so controls that touch in the template also touch
// in pixels. With baseX_ 7, x 2 and width 1 give X(3) - X(2) = 5 - 4 = 1, while X(1) alone would
// be 2.
QRect DialogUnits::Rect(int x, int y, int width, int height) const {
  const int left = X(x);
  const int top = Y(y);
  return QRect(left, top, X(x + width) - left, Y(y + height) - top);
}

int DialogUnits::ScaleX(int pixels) const {
  return static_cast<int>(std::lround(pixels * baseX_ / kTemplateBaseX));
}

int DialogUnits::ScaleY(int pixels) const {
  return static_cast<int>(std::lround(pixels * baseY_ / kTemplateBaseY));
}

int DialogUnits::UnscaleX(int pixels) const {
  return static_cast<int>(std::lround(pixels * kTemplateBaseX / baseX_));
}

}  // namespace qs
