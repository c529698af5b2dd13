// A picture shown on a window whose theme may be dark: the plain background around the drawing
// (the region of the top-left corner's colour that touches the picture's edge) becomes
// transparent, so the picture no longer stands in a light square. Regions of that colour inside
// the drawing keep it.
#pragma once

#include <QImage>

namespace qs {

// The picture in ARGB32 (premultiplied), its edge-connected background transparent; a null
// image stays null.
QImage ClearBackground(const QImage& picture);

}  // namespace qs
