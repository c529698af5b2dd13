/*
 * Measures contrast from relative luminance and shifts a colour's HSL lightness step by step until
 * it reads on its background.
 */
#include "desktop/theme/readable_colour.h"

#include <algorithm>
#include <cmath>

namespace qs {

namespace {

// Undoes the sRGB transfer curve, since the luminance weights apply to linear light.
double Channel(double value) {
  return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

double Luminance(const QColor& colour) {
  const QColor rgb = colour.toRgb();
  return 0.2126 * Channel(rgb.redF()) + 0.7152 * Channel(rgb.greenF()) +
         0.0722 * Channel(rgb.blueF());
}

}  // namespace

double ContrastRatio(const QColor& a, const QColor& b) {
  const double first = Luminance(a);
  const double second = Luminance(b);
  // Taking the larger value first makes the argument order irrelevant; white on black gives 1.05 /
  // 0.05 = 21.
  return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}

QColor ReadableOn(const QColor& wanted, const QColor& background) {
  if (ContrastRatio(wanted, background) >= kReadableContrast) return wanted;
  const QColor hsl = wanted.toHsl();
  // Away from the background: lighter on a dark one, darker on a light one.
  const bool lighter = Luminance(background) < 0.18;
  // Near luminance 0.18 black and white contrast about equally: 0.23 / 0.05 = 4.6 and 1.05 / 0.23
  // is about 4.57.
  const int step = lighter ? 1 : -1;
  // Starts at the wanted lightness, so the first match is the smallest change in that direction.
  for (int lightness = hsl.lightness(); lightness >= 0 && lightness <= 255; lightness += step) {
    const QColor candidate = QColor::fromHsl(hsl.hslHue(), hsl.hslSaturation(), lightness).toRgb();
    if (ContrastRatio(candidate, background) >= kReadableContrast) return candidate;
  }
  const QColor black(Qt::black), white(Qt::white);
  return ContrastRatio(black, background) >= ContrastRatio(white, background) ? black : white;
}

}  // namespace qs
