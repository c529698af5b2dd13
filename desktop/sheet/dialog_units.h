// Dialog units to pixels. A dialog unit is a quarter of the dialog font's average character width
// horizontally and an eighth of its height vertically, measured on the font actually used (the
// templates' own face does not exist here), so controls grow with their texts and never clip.
// Pixel sizes the system gives for the specified font (column widths, picture positions) scale by
// the same factor.
#pragma once

#include <QFont>
#include <QPoint>
#include <QRect>

namespace qs {

class DialogUnits {
 public:
  explicit DialogUnits(const QFont& font);

  int X(int dlu) const;
  int Y(int dlu) const;
  QRect Rect(int x, int y, int width, int height) const;
  // Pixels meant for the templates' font (6 by 13 pixel base units) in this font's pixels.
  int ScaleX(int pixels) const;
  int ScaleY(int pixels) const;
  // The inverse of ScaleX, for widths the user set.
  int UnscaleX(int pixels) const;

 private:
  double baseX_;
  double baseY_;
};

}  // namespace qs
