// The room a top-level window has on its screen: the screen's available area less the window's
// frame and title bar, which lie outside the window's own size.
#pragma once

#include <QSize>

class QWidget;

namespace qs {

// Once the window manager has framed `window` its real frame counts; before that, the style's
// sizes of a frame and a title bar stand for it.
QSize ScreenRoom(const QWidget& window);

}  // namespace qs
