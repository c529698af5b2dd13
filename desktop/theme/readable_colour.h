// Colours that stay readable in any theme: a colour the branding profile or the program chose for
// text is kept where it reads against the background of the widget it is drawn on, and otherwise
// made just lighter or darker, in the same hue, until it does.
#pragma once

#include <QColor>

namespace qs {

// The contrast ratio of two colours as accessibility guidelines define it: 1 (the same
// luminance) to 21 (black on white).
double ContrastRatio(const QColor& a, const QColor& b);

// The ratio normal text needs to be read comfortably.
constexpr double kReadableContrast = 4.5;

// `wanted` when its contrast with `background` is at least kReadableContrast; otherwise the
// colour of the same hue and saturation nearest in lightness that reaches it, moving away from
// the background's lightness (black or white when no such colour exists).
QColor ReadableOn(const QColor& wanted, const QColor& background);

}  // namespace qs
