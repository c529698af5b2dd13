// A picture shown on a window whose theme may be dark: the plain background around the drawing
// becomes transparent, so the picture no longer stands in a light square. A picture has such a
// background when its four corners share one colour; the region of that colour that touches the
// edge is cleared, and regions of it inside the drawing keep it.
#pragma once

#include <QImage>

namespace qs {

// The picture in ARGB32 (premultiplied), its background transparent when it has one; a null
// image stays null.
QImage ClearBackground(const QImage& picture);

}  // namespace qs
